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

/// Which characters escape_controls writes as escapes, and how. \n, \r and
/// \t are always written so; the other C0 controls and DEL always escape.
struct ControlEscapes {
  /// A backslash before `"` and `\`, and NUL as \0: the text can stand in quotes.
  bool quoting = false;
  /// The C0 controls and DEL as \xNN (\x01); otherwise as \u{N} (\u{1}).
  bool hex_bytes = false;
  /// Every C1 control (U+0080..U+009F) as \u{N}; otherwise NEL (U+0085) alone.
  bool all_c1 = false;
  /// LINE and PARAGRAPH SEPARATOR (U+2028, U+2029) as \u{2028} and \u{2029}.
  bool separators = false;
};

/// The text with what `escapes` names written as escapes, so that it stays on
/// one line and shows what it holds; every other byte is kept as it is.
std::string escape_controls(std::string_view text, const ControlEscapes& escapes);

}  // namespace nolu
