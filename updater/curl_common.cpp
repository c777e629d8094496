#include "updater/curl_common.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include "base/text.h"

namespace nolu::updater {

namespace {

CURLcode add_trusted_certificates(CURL*, void* ssl_context, void* user) {
  const auto& pem = *static_cast<const std::string*>(user);
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_context));
  BIO* input = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  if (input == nullptr) return CURLE_OUT_OF_MEMORY;
  while (X509* certificate = PEM_read_bio_X509(input, nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(store, certificate);  // one already there is fine
    X509_free(certificate);
  }
  BIO_free(input);
  ERR_clear_error();  // the end of the text reads as an error
  return CURLE_OK;
}

}  // namespace

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ascii_lower(text[i]) != prefix[i]) return false;
  }
  return true;
}

CurlHeaders curl_header_list(const HeaderMap& headers, bool& failed) {
  failed = false;
  CurlHeaders list;
  for (const auto& [name, value] : headers.entries) {
    // "name;" is how libcurl sends a header with an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    curl_slist* longer = curl_slist_append(list.get(), line.c_str());
    if (longer == nullptr) {
      failed = true;
      return nullptr;
    }
    (void)list.release();
    list.reset(longer);
  }
  return list;
}

void apply_client_settings(CURL* curl, const std::string& url, const curl_slist* headers,
                           const HttpClientSettings& client, const std::string& proxy,
                           const std::string& extra_ca_pem) {
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (!client.user_agent.empty()) curl_easy_setopt(curl, CURLOPT_USERAGENT, client.user_agent.c_str());
  // An empty proxy turns off the proxies the environment would name.
  curl_easy_setopt(curl, CURLOPT_PROXY, proxy.c_str());
  curl_easy_setopt(curl, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, client.accept_invalid_certs ? 0L : 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST,
                   client.accept_invalid_certs || client.accept_invalid_hostnames ? 0L : 2L);
  if (!extra_ca_pem.empty()) {
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, add_trusted_certificates);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &extra_ca_pem);
  }
}

}  // namespace nolu::updater
