#pragma once

#include <string>
#include <string_view>

// Small text helpers the whole tree shares. Letters are folded in ASCII only:
// the names, schemes, switches and headers they serve are ASCII, and a byte of
// UTF-8 text is left as it is whatever the locale.
namespace nolu {

constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view text);

/// True when the two texts differ at most in the case of ASCII letters.
bool equals_ignoring_case(std::string_view a, std::string_view b);

}  // namespace nolu
