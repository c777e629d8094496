#include "updater/http_client.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <memory>
#include <optional>

#include <curl/curl.h>

#include "updater/curl_common.h"

namespace nolu::updater {
namespace {

using Clock = std::chrono::steady_clock;


/// What one response brought, collected by the callbacks.
struct Transfer {
  CURL* handle = nullptr;
  std::size_t max_body = 0;
  bool head_done = false;
  long status = 0;
  bool keep_body = false;
  bool too_large = false;
  std::optional<std::uint64_t> declared_length;
  std::string body;
};

std::optional<std::uint64_t> header_number(std::string_view value) {
  const auto first = value.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  value.remove_prefix(first);
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc{} || end == value.data()) return std::nullopt;
  return number;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  if (line.starts_with("HTTP/")) {
    transfer.declared_length.reset();  // a new response head (after an interim 1xx one)
  } else if (starts_with_ignoring_case(line, "content-length:")) {
    transfer.declared_length = header_number(line.substr(15));
  } else if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status <= 199) return length;
    transfer.head_done = true;
    transfer.status = status;
    transfer.keep_body = status >= 200 && status <= 299;
    if (transfer.keep_body && transfer.declared_length && *transfer.declared_length > transfer.max_body) {
      transfer.too_large = true;
      return 0;
    }
  }
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (!transfer.keep_body) return 0;  // only the head of a failure or a redirect is wanted
  if (transfer.body.size() + length > transfer.max_body) {
    transfer.too_large = true;
    return 0;
  }
  transfer.body.append(data, length);
  return length;
}

struct Hop {
  CURLcode code = CURLE_OK;
  std::string detail;
  Transfer transfer;
  std::optional<std::string> redirect;
};

Hop perform(const std::string& url, const HttpGetRequest& request, std::optional<long> timeout_ms) {
  Hop hop;
  CurlHandle handle(curl_easy_init());
  if (!handle) {
    hop.code = CURLE_FAILED_INIT;
    hop.detail = "the HTTP client could not be made";
    return hop;
  }
  CURL* curl = handle.get();
  char error_text[CURL_ERROR_SIZE] = {};
  hop.transfer.handle = curl;
  hop.transfer.max_body = request.max_body_bytes;

  bool out_of_memory = false;
  CurlHeaders headers = curl_header_list(request.headers, out_of_memory);
  if (out_of_memory) {
    hop.code = CURLE_OUT_OF_MEMORY;
    hop.detail = curl_easy_strerror(hop.code);
    return hop;
  }

  const HttpClientSettings& client = request.client;
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  const std::string proxy = client.proxy && !client.no_proxy ? url_text(*client.proxy) : std::string();
  apply_client_settings(curl, url, headers.get(), client, proxy, request.extra_ca_pem);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.allow_plain_http ? "http,https" : "https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
  if (timeout_ms) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, *timeout_ms);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &hop.transfer);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &hop.transfer);

  hop.code = curl_easy_perform(curl);
  hop.detail = error_text[0] != '\0' ? std::string(error_text) : std::string(curl_easy_strerror(hop.code));
  if (hop.transfer.head_done && hop.transfer.status >= 300 && hop.transfer.status <= 399) {
    char* location = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location != nullptr)
      hop.redirect = std::string(location);
  }
  hop.transfer.handle = nullptr;
  return hop;
}

bool same_origin(const Url& a, const Url& b) {
  return a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

}  // namespace

void http_global_init() { curl_global_init(CURL_GLOBAL_DEFAULT); }

HttpOutcome curl_http_get(const HttpGetRequest& request) {
  const std::string first_url = url_text(request.url);
  auto failed = [&first_url](const std::string& detail) {
    return Error{"error sending request for url (" + first_url + "): " + detail};
  };

  std::optional<Clock::time_point> deadline;
  if (request.client.timeout) {
    const auto millis = static_cast<long long>(limit_millis(*request.client.timeout));
    // libcurl would read a zero limit as none at all.
    if (millis == 0) return failed("operation timed out: the time limit is zero");
    deadline = Clock::now() + std::chrono::milliseconds(millis);
  }

  std::string current = first_url;
  for (int redirects = 0;; ++redirects) {
    std::optional<long> timeout_ms;
    if (deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0)
        return failed("operation timed out after following " + std::to_string(redirects) + " redirects");
      timeout_ms = static_cast<long>(left);
    }
    Hop hop = perform(current, request, timeout_ms);
    const Transfer& transfer = hop.transfer;
    if (!transfer.head_done) return failed(hop.detail);

    if (hop.redirect) {
      if (redirects == kMaxRedirects)
        return failed("too many redirects (more than " + std::to_string(kMaxRedirects) + ")");
      auto target = parse_url(*hop.redirect);
      if (!target) return failed("redirect to " + *hop.redirect + " refused: " + target.error());
      if (target.value().scheme == "http" && !request.allow_plain_http)
        return failed("redirect to " + *hop.redirect + " refused: it leaves https");
      if (!same_origin(target.value(), request.url))
        return failed("redirect to " + *hop.redirect + " refused: it leaves the origin of " + first_url);
      current = url_text(target.value());
      continue;
    }

    HttpResponse response;
    response.status = transfer.status;
    if (transfer.keep_body) {
      if (transfer.too_large) {
        response.body = Error{"error reading the response body: it is larger than " +
                              std::to_string(request.max_body_bytes) + " bytes"};
      } else if (hop.code != CURLE_OK) {
        response.body = Error{"error reading the response body: " + hop.detail};
      } else {
        response.body = std::move(hop.transfer.body);
      }
    }
    return response;
  }
}

}  // namespace nolu::updater
