#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

// The URL parser's host part and its percent-encoding sets.
namespace nolu::updater::url_detail {

enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set);

/// Parses a host as its serialised form: a bracketed IPv6 address, an
/// opaque host (for schemes without special hosts), or a domain that is
/// percent-decoded, turned into ASCII by IDNA and read as IPv4 when it ends
/// in a number.
Result<std::string> parse_host(std::string_view input, bool is_opaque);

}  // namespace nolu::updater::url_detail
