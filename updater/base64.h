#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace nolu::updater {

/// Decodes standard-alphabet base64 (RFC 4648) strictly: canonical "="
/// padding is required, unused low bits of the last symbol must be zero, and
/// no other character (line breaks and blanks included) is allowed. The error
/// texts name the fault: "Invalid symbol 61, offset 1.", "Invalid input
/// length: 5", "Invalid last symbol 66, offset 2.", "Invalid padding".
Result<std::string> decode_base64(std::string_view text);

/// Standard-alphabet base64 with padding.
std::string encode_base64(std::span<const std::uint8_t> bytes);
std::string encode_base64(std::string_view bytes);

}  // namespace nolu::updater
