#pragma once

#include <string_view>

namespace nolu::updater {

/// The UTF-8 text without the characters of Unicode's White_Space property at
/// either end (U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
/// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000).
std::string_view trim_white_space(std::string_view text);

}  // namespace nolu::updater
