#include "updater/package_download.h"

#include <charconv>

#include "updater/http_status.h"
#include "updater/signature.h"

namespace nolu::updater {

namespace {

UpdaterError client_error(std::string text) {
  return updater_error(UpdaterErrorKind::HttpClient, std::move(text));
}

std::string too_large_text(std::uint64_t limit) {
  return "the package is larger than " + std::to_string(limit) + " bytes";
}

PackageStreamRequest stream_request(const Update& copy, const DownloadEnvironment& environment) {
  PackageStreamRequest request;
  request.url = copy.download_url;
  request.headers = copy.headers;
  if (!has_header(request.headers, "accept"))
    (void)append_header(request.headers, "Accept", "application/octet-stream");
  HttpClientSettings& client = request.client;
  client.user_agent = environment.user_agent;
  client.accept_invalid_certs = copy.config.dangerous_accept_invalid_certs;
  client.accept_invalid_hostnames = copy.config.dangerous_accept_invalid_hostnames;
  client.timeout = copy.timeout;
  client.no_proxy = copy.no_proxy;
  if (!copy.no_proxy) client.proxy = copy.proxy;
  if (copy.client_hook && *copy.client_hook) client = (*copy.client_hook)(std::move(client));
  request.extra_ca_pem = environment.extra_ca_pem;
  request.stall_limit = environment.stall_limit;
  request.allow_plain_http = copy.config.dangerous_insecure_transport_protocol;
  return request;
}

}  // namespace

std::optional<std::uint64_t> read_content_length(const std::optional<std::string>& value) {
  if (!value) return std::nullopt;
  std::string_view text = *value;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return std::nullopt;
  }
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  for (char c : text)
    if (c < '0' || c > '9') return std::nullopt;
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return number;
}

UpdaterStatus apply_download_overrides(
    Update& copy, const std::optional<std::vector<std::pair<std::string, std::string>>>& headers,
    const std::optional<std::uint64_t>& timeout_ms) {
  if (headers) {
    HeaderMap replaced;
    for (const auto& [name, value] : *headers) {
      if (!is_valid_header_name(name)) return updater_error(UpdaterErrorKind::BadHeaderName);
      if (!is_valid_header_value(value)) return updater_error(UpdaterErrorKind::BadHeaderValue);
      if (Status added = append_header(replaced, name, value); !added)
        return updater_error(UpdaterErrorKind::BadHeaderValue);
    }
    copy.headers = std::move(replaced);
  }
  if (timeout_ms) copy.timeout = Duration::from_millis(*timeout_ms);
  return Unit{};
}

UpdaterResult<std::vector<std::uint8_t>> download_update_package(const Update& copy,
                                                                 const DownloadEnvironment& environment,
                                                                 const DownloadEventSink& send) {
  const PackageStreamRequest request = stream_request(copy, environment);
  // The HTTP library would read a zero limit as none at all.
  if (request.client.timeout && request.client.timeout->seconds == 0 &&
      request.client.timeout->nanoseconds == 0)
    return client_error("operation timed out: the time limit is zero");

  long status = 0;
  std::optional<UpdaterError> refused;
  std::vector<std::uint8_t> buffer;
  bool first_chunk = true;
  std::optional<std::uint64_t> content_length;

  auto on_head = [&](const PackageStreamHead& head) {
    status = head.status;
    if (status < 200 || status > 299) {
      refused = updater_error(UpdaterErrorKind::Network,
                              "Download request failed with status: " + http_status_text(status));
      return false;
    }
    content_length = read_content_length(head.content_length);
    if (content_length && *content_length > environment.max_package_bytes) {
      refused = client_error(too_large_text(environment.max_package_bytes));
      return false;
    }
    return true;
  };
  auto on_chunk = [&](std::string_view chunk) {
    if (buffer.size() + chunk.size() > environment.max_package_bytes) {
      refused = client_error(too_large_text(environment.max_package_bytes));
      return false;
    }
    if (first_chunk) {
      first_chunk = false;
      send(DownloadStarted{content_length});
    }
    send(DownloadProgress{chunk.size()});
    buffer.insert(buffer.end(), chunk.begin(), chunk.end());
    return true;
  };

  const PackageStreamOutcome outcome = environment.stream(request, on_head, on_chunk);
  if (refused) return *refused;
  if (outcome.error) return client_error(*outcome.error);
  if (!outcome.head_arrived) return client_error("the request ended without a response");
  send(DownloadFinished{});

  if (UpdaterStatus verified = verify_release_package(buffer, ReleaseSignature(copy.signature),
                                                      UpdatePublicKey(copy.config.pubkey), copy.version);
      !verified)
    return verified.error();
  return buffer;
}

}  // namespace nolu::updater
