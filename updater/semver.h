#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace nolu::updater {

/// A Semantic Versioning 2.0.0 version. Identifiers are kept as written, so
/// equality is textual: 1.0.0+01 and 1.0.0+1 differ.
struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre;
  std::vector<std::string> build;

  bool operator==(const Version&) const = default;
};

/// Parses exactly a semantic version: three numbers without leading zeros,
/// optional "-" pre-release and "+" build identifiers; no blanks, no "v".
Result<Version> parse_version(std::string_view text);

/// major.minor.patch, then "-" and the pre-release, then "+" and the build.
std::string version_text(const Version& version);

/// Semantic-version precedence (numbers, then pre-release, a release above
/// its pre-releases), with the build metadata as the last tie-break: numeric
/// identifiers by value, then fewer leading zeros first, below alphanumeric
/// ones; alphanumeric in ASCII order; a longer list above its prefix.
std::strong_ordering compare_versions(const Version& a, const Version& b);

}  // namespace nolu::updater
