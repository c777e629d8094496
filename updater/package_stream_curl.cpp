#include <strings.h>

#include <chrono>
#include <memory>

#include <curl/curl.h>

#include "updater/curl_common.h"
#include "updater/package_download.h"

namespace nolu::updater {
namespace {

using Clock = std::chrono::steady_clock;


struct Stream {
  CURL* handle = nullptr;
  const std::function<bool(const PackageStreamHead&)>* on_head = nullptr;
  const std::function<bool(std::string_view)>* on_chunk = nullptr;
  bool head_arrived = false;
  bool stopped = false;
  bool location_seen = false;
  std::optional<std::string> content_length;
  // The stall watch, from the moment the request starts: when the last byte
  // (of a head or a body) arrived, and how many body bytes had arrived then.
  Clock::time_point last_byte = Clock::now();
  curl_off_t received = 0;
  std::chrono::milliseconds stall_limit{0};
  bool stalled = false;
  // Once a hop was on https, none goes back to plain http.
  bool on_https = false;
  std::optional<std::string> refused_redirect;
};

// Before each request of the chain, the first and every redirect's.
int on_request(void* user, char*, char*, int, int) {
  auto& stream = *static_cast<Stream*>(user);
  char* scheme = nullptr;
  curl_easy_getinfo(stream.handle, CURLINFO_SCHEME, &scheme);
  const bool https = scheme != nullptr && ::strcasecmp(scheme, "https") == 0;
  if (stream.on_https && !https) {
    char* url = nullptr;
    curl_easy_getinfo(stream.handle, CURLINFO_EFFECTIVE_URL, &url);
    stream.refused_redirect = "redirect to " + std::string(url != nullptr ? url : "") + " refused: it leaves https";
    return CURL_PREREQFUNC_ABORT;
  }
  stream.on_https = stream.on_https || https;
  return CURL_PREREQFUNC_OK;
}

std::string header_value(std::string_view line, std::size_t name_length) {
  line.remove_prefix(name_length);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() &&
         (line.back() == '\r' || line.back() == '\n' || line.back() == ' ' || line.back() == '\t'))
    line.remove_suffix(1);
  return std::string(line);
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto& stream = *static_cast<Stream*>(user);
  const std::size_t length = size * count;
  const std::string_view line(data, length);
  stream.last_byte = Clock::now();
  if (line.starts_with("HTTP/")) {
    // A new response head: after a redirect or an interim 1xx one.
    stream.content_length.reset();
    stream.location_seen = false;
  } else if (starts_with_ignoring_case(line, "content-length:")) {
    if (!stream.content_length) stream.content_length = header_value(line, 15);
  } else if (starts_with_ignoring_case(line, "location:")) {
    stream.location_seen = true;
  } else if (line == "\r\n" || line == "\n") {
    long status = 0;
    curl_easy_getinfo(stream.handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status <= 199) return length;
    if (status >= 300 && status <= 399 && stream.location_seen) return length;  // followed
    stream.head_arrived = true;
    if (!(*stream.on_head)(PackageStreamHead{status, stream.content_length})) {
      stream.stopped = true;
      return 0;
    }
  }
  return length;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& stream = *static_cast<Stream*>(user);
  const std::size_t length = size * count;
  if (!stream.head_arrived) return length;  // the body of a followed redirect
  if (!(*stream.on_chunk)(std::string_view(data, length))) {
    stream.stopped = true;
    return 0;
  }
  return length;
}

int on_progress(void* user, curl_off_t, curl_off_t now_received, curl_off_t, curl_off_t) {
  auto& stream = *static_cast<Stream*>(user);
  const auto now = Clock::now();
  if (now_received != stream.received) {
    stream.received = now_received;
    stream.last_byte = now;
    return 0;
  }
  if (stream.stall_limit.count() > 0 && now - stream.last_byte > stream.stall_limit) {
    stream.stalled = true;
    return 1;
  }
  return 0;
}

}  // namespace

PackageStreamOutcome curl_package_stream(const PackageStreamRequest& request,
                                         const std::function<bool(const PackageStreamHead&)>& on_head,
                                         const std::function<bool(std::string_view)>& on_chunk) {
  PackageStreamOutcome outcome;
  CurlHandle handle(curl_easy_init());
  if (!handle) {
    outcome.error = "the HTTP client could not be made";
    return outcome;
  }
  CURL* curl = handle.get();
  const std::string url = url_text(request.url);
  char error_text[CURL_ERROR_SIZE] = {};
  Stream stream;
  stream.handle = curl;
  stream.on_head = &on_head;
  stream.on_chunk = &on_chunk;

  bool out_of_memory = false;
  CurlHeaders headers = curl_header_list(request.headers, out_of_memory);
  if (out_of_memory) {
    outcome.error = curl_easy_strerror(CURLE_OUT_OF_MEMORY);
    return outcome;
  }

  const HttpClientSettings& client = request.client;
  const bool plain_start = request.url.scheme == "http" && request.allow_plain_http;
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  // Proxies only when configured, as for the update check.
  const std::string proxy = client.proxy && !client.no_proxy ? url_text(*client.proxy) : std::string();
  apply_client_settings(curl, url, headers.get(), client, proxy, request.extra_ca_pem);
  if (request.system_proxy && !client.no_proxy && proxy.empty()) curl_easy_setopt(curl, CURLOPT_PROXY, nullptr);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, request.allow_plain_http ? "http,https" : "https");
  // Once on https, a redirect never leads back to plain http (on_request).
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, plain_start ? "http,https" : "https");
  curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, on_request);
  curl_easy_setopt(curl, CURLOPT_PREREQDATA, &stream);
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, static_cast<long>(request.max_redirects));
  if (client.timeout)
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limit_millis(*client.timeout)));
  else
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connect_limit.count()));
  // A server that accepts and then stays silent, before its head or in the
  // body, ends the download whatever the call's own limit.
  stream.stall_limit = request.stall_limit;
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &stream);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &stream);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &stream);

  stream.last_byte = Clock::now();
  const CURLcode code = curl_easy_perform(curl);
  outcome.head_arrived = stream.head_arrived;
  if (code != CURLE_OK && !stream.stopped) {
    const std::string detail = error_text[0] != '\0' ? std::string(error_text) : curl_easy_strerror(code);
    const std::string no_data = "no data for " + std::to_string(request.stall_limit.count() / 1000) + " s";
    if (stream.refused_redirect)
      outcome.error = "error sending request for url (" + url + "): " + *stream.refused_redirect;
    else if (stream.stalled && stream.head_arrived)
      outcome.error = "error decoding response body: " + no_data;
    else if (stream.stalled)
      outcome.error = "error sending request for url (" + url + "): operation timed out: " + no_data;
    else if (stream.head_arrived)
      outcome.error = "error decoding response body: " + detail;
    else
      outcome.error = "error sending request for url (" + url + "): " + detail;
  }
  return outcome;
}

}  // namespace nolu::updater
