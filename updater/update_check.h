#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "updater/http_client.h"
#include "updater/platform_select.h"
#include "updater/update.h"
#include "updater/updater_builder.h"
#include "updater/updater_error.h"
#include "updater/updater_log.h"

// The update check: asks the endpoints in turn for a release manifest and
// decides whether the release is an update for the running program.
namespace nolu::updater {

/// How long a check may take in all when its updater sets no time-out.
inline constexpr std::chrono::milliseconds kDefaultCheckTimeLimit{30'000};

/// What a check uses beyond its updater.
struct CheckEnvironment {
  HttpGet http_get = curl_http_get;
  LogSink log;
  std::optional<PackageKind> package_kind;  // the running build's (none: "unknown")
  std::string extra_ca_pem;                 // trusted beside the system store
  std::chrono::milliseconds default_time_limit = kDefaultCheckTimeLimit;
};

/// The user agent of every updater request: "NoluMoxle-updater/<version>".
std::string updater_user_agent(const Version& current_version);

/// The version as the endpoint templates carry it: controls, DEL, "+" and
/// bytes from 0x80 up percent-encoded (1.2.3+7 is 1.2.3%2B7).
std::string encode_template_version(const Version& version);

/// The endpoint's text with its templates filled: the percent-encoded forms
/// (the path's braces) first, then the plain ones (the query's).
std::string fill_endpoint_templates(std::string text, std::string_view version, std::string_view target,
                                    std::string_view arch, std::string_view bundle_type);

/// Runs the check: an Update when the release is newer (or the updater's
/// version comparison says so), none when it is not or an endpoint answered
/// 204, or the error the endpoints left.
UpdaterResult<std::optional<Update>> updater_check(const Updater& updater,
                                                   const CheckEnvironment& environment);

}  // namespace nolu::updater
