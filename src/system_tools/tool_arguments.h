#pragma once

#include <algorithm>
#include <string>
#include <string_view>

// Switches of the Windows tools are read without regard to case.
namespace nolu {

inline std::string lower_ascii(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return out;
}

inline bool switch_is(std::string_view arg, std::string_view name) {
  return lower_ascii(arg) == lower_ascii(name);
}

}  // namespace nolu
