#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "updater/http_client_settings.h"
#include "updater/http_headers.h"
#include "updater/update.h"
#include "updater/update_metadata.h"
#include "updater/updater_error.h"
#include "updater/url.h"

// The download road shared by `download` and `download_and_install`: one
// GET of the update's package, progress messages per chunk, and the bytes
// proved by the release's signature and bound to the offered version.
namespace nolu::updater {

/// The largest package taken, whether its length is declared or only streamed.
inline constexpr std::uint64_t kMaxPackageBytes = std::uint64_t{512} << 20;
inline constexpr int kMaxPackageRedirects = 10;
/// Without a time limit of the call: this long to connect. Whatever the call's
/// limit: an abort after this long without a byte, counted from the request's start.
inline constexpr std::chrono::milliseconds kPackageConnectLimit{30'000};
inline constexpr std::chrono::milliseconds kPackageStallLimit{60'000};

struct PackageStreamRequest {
  Url url;
  HeaderMap headers;
  HttpClientSettings client;  // its timeout, when set, limits the whole exchange
  std::string extra_ca_pem;   // trusted beside the system store
  std::chrono::milliseconds connect_limit = kPackageConnectLimit;
  std::chrono::milliseconds stall_limit = kPackageStallLimit;
  int max_redirects = kMaxPackageRedirects;
  /// Redirects may lead from https to plain http.
  bool allow_plain_http = false;
  /// Without a proxy of the request's own, the one the environment names is taken.
  bool system_proxy = false;
};

/// The final response head (after redirects): the status and the first Content-Length value as sent.
struct PackageStreamHead {
  long status = 0;
  std::optional<std::string> content_length;
};

/// How one streamed GET ended: no head at all (`head_arrived` false, `error`
/// says why), a head whose body ran to its end, or a body that broke off or
/// was stopped (`error`).
struct PackageStreamOutcome {
  bool head_arrived = false;
  std::optional<std::string> error;
};

/// `on_head` sees the final head and answers whether the body is wanted;
/// `on_chunk` gets each chunk in order and answers false to stop the body.
using PackageStream = std::function<PackageStreamOutcome(
    const PackageStreamRequest& request, const std::function<bool(const PackageStreamHead&)>& on_head,
    const std::function<bool(std::string_view)>& on_chunk)>;

/// The streamed GET on libcurl: HTTP/1.1, at most `max_redirects` redirects
/// and none from https to http (even in a chain that began on http); the
/// time limit of the request or the connect limit, and always the stall limit.
PackageStreamOutcome curl_package_stream(const PackageStreamRequest& request,
                                         const std::function<bool(const PackageStreamHead&)>& on_head,
                                         const std::function<bool(std::string_view)>& on_chunk);

struct DownloadEnvironment {
  PackageStream stream = curl_package_stream;
  std::string user_agent;
  std::string extra_ca_pem;
  std::uint64_t max_package_bytes = kMaxPackageBytes;
  std::chrono::milliseconds stall_limit = kPackageStallLimit;
};

using DownloadEventSink = std::function<void(const DownloadEvent&)>;

/// The content length of step "content length": digits with an optional
/// leading "+", visible ASCII and TAB only, within 64 bits; none otherwise.
std::optional<std::uint64_t> read_content_length(const std::optional<std::string>& value);

/// Applies a download call's own `headers` (replacing the copy's whole map,
/// an empty list included; BadHeaderName or BadHeaderValue at the first bad
/// pair) and `timeout` in milliseconds to the copy.
UpdaterStatus apply_download_overrides(
    Update& copy, const std::optional<std::vector<std::pair<std::string, std::string>>>& headers,
    const std::optional<std::uint64_t>& timeout_ms);

/// Downloads the copy's package with progress messages, then checks its
/// signature and release binding. The bytes, or the first failure.
UpdaterResult<std::vector<std::uint8_t>> download_update_package(const Update& copy,
                                                                 const DownloadEnvironment& environment,
                                                                 const DownloadEventSink& send);

}  // namespace nolu::updater
