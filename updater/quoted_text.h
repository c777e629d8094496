#pragma once

#include <string>
#include <string_view>

namespace nolu::updater {

/// The text in double quotes, with a backslash before each double quote and
/// backslash and control characters written as escapes (\n, \u{7f}), as error
/// messages quote what they refused.
std::string quoted_text(std::string_view text);

}  // namespace nolu::updater
