#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace nolu::updater {

/// HTTP request headers: entries in insertion order, names in lower case, a
/// name may carry several values.
struct HeaderMap {
  std::vector<std::pair<std::string, std::string>> entries;

  bool operator==(const HeaderMap&) const = default;
};

/// The most entries a header map holds.
inline constexpr std::size_t kMaxHeaderEntries = 32768;

/// 1 to 65,535 bytes of HTTP token characters (upper-case letters allowed).
bool is_valid_header_name(std::string_view name);

/// Any bytes but the controls: TAB and bytes from 0x80 up pass, DEL does not.
bool is_valid_header_value(std::string_view value);

/// Whether a header of that name is present, in any letter case.
bool has_header(const HeaderMap& headers, std::string_view name);

/// Sets a header, replacing every value the name had. Fails with "invalid
/// HTTP header name" or "failed to parse header value" (the name is checked
/// first), or when the map is full.
Status insert_header(HeaderMap& headers, std::string_view name, std::string_view value);

/// Adds a value under a name, keeping the values it already has.
Status append_header(HeaderMap& headers, std::string_view name, std::string_view value);

}  // namespace nolu::updater
