#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "base/result.h"
#include "base/strict_json.h"
#include "updater/date_time.h"
#include "updater/semver.h"
#include "updater/url.h"

// The release manifest an update endpoint serves: a keyed JSON object or a
// positional array of six elements.
namespace nolu::updater {

struct ReleaseManifestPlatform {
  Url url;
  std::string signature;  // base64 of a minisign signature file

  bool operator==(const ReleaseManifestPlatform&) const = default;
};

/// Packages listed by platform key.
struct StaticRelease {
  std::map<std::string, ReleaseManifestPlatform> platforms;

  bool operator==(const StaticRelease&) const = default;
};

/// One package for every platform key.
struct DynamicRelease {
  ReleaseManifestPlatform platform;

  bool operator==(const DynamicRelease&) const = default;
};

using RemoteReleaseData = std::variant<StaticRelease, DynamicRelease>;

struct RemoteRelease {
  Version version;
  std::optional<std::string> notes;
  std::optional<DateTime> pub_date;
  RemoteReleaseData data;

  bool operator==(const RemoteRelease&) const = default;
};

/// Reads a manifest; the error is the first fault met (keys in ascending
/// byte order). Keys it does not know are skipped unexamined.
Result<RemoteRelease> parse_remote_release(strict_json::Value value);

/// The value given for `version` (or `name`): a string whose leading
/// lower-case "v"s are dropped and whose rest is a semantic version.
Result<Version> parse_release_version(const strict_json::Value& value);

/// The release as the update check writes it to its debug log.
std::string describe_remote_release(const RemoteRelease& release);

}  // namespace nolu::updater
