#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "base/result.h"
#include "updater/http_client_settings.h"
#include "updater/http_headers.h"
#include "updater/url.h"

// The updater's HTTP/1.1 client on libcurl with OpenSSL: one GET at a time,
// a body bounded in size, redirects followed only within the origin.
namespace nolu::updater {

/// The most a manifest body may hold, declared or received.
inline constexpr std::size_t kMaxManifestBytes = std::size_t{1} << 20;
/// Redirects one request follows at most.
inline constexpr int kMaxRedirects = 5;

struct HttpGetRequest {
  Url url;
  HeaderMap headers;
  HttpClientSettings client;
  /// Redirects may lead to plain http (the insecure-transport switch).
  bool allow_plain_http = false;
  std::size_t max_body_bytes = kMaxManifestBytes;
  /// Certificates (PEM) trusted beside the system store.
  std::string extra_ca_pem;
};

/// A response head arrived: its status and, for a status from 200 to 299,
/// the whole body or why it could not be read.
struct HttpResponse {
  long status = 0;
  Result<std::string> body = std::string();
};

/// The response, or the request failure (nothing answered: the URL was
/// refused, connecting, TLS, a redirect or the time limit failed).
using HttpOutcome = Result<HttpResponse>;
using HttpGet = std::function<HttpOutcome(const HttpGetRequest&)>;

/// Prepares libcurl for the process; call once, before any thread starts.
void http_global_init();

/// One GET on libcurl. The time limit covers the whole request, redirects and
/// body included; a zero limit fails at once. A proxy is used only when one
/// is given. Redirects must stay within the origin (scheme, host and port)
/// and may not lead to http unless allowed; a body above the limit is an error.
HttpOutcome curl_http_get(const HttpGetRequest& request);

}  // namespace nolu::updater
