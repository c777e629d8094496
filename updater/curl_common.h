#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "updater/http_client_settings.h"
#include "updater/http_headers.h"

// What the updater's two libcurl clients (the manifest GET and the package
// stream) set up alike.
namespace nolu::updater {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlHeaders = std::unique_ptr<curl_slist, SlistDeleter>;

/// Whether `text` begins with the lower-case `prefix`, ignoring the letter case of `text`.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix);

/// The request headers as libcurl's list ("name;" for an empty value); null with `failed` set when out of memory.
CurlHeaders curl_header_list(const HeaderMap& headers, bool& failed);

/// HTTP/1.1 GET of `url` with the headers, the user agent, the proxy (none
/// at all with no_proxy, the environment's when none is given), the
/// certificate switches and `extra_ca_pem` trusted beside the system store
/// (which must outlive the transfer).
void apply_client_settings(CURL* curl, const std::string& url, const curl_slist* headers,
                           const HttpClientSettings& client, const std::string& proxy,
                           const std::string& extra_ca_pem);

}  // namespace nolu::updater
