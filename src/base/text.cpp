#include "base/text.h"

#include <cstdio>

namespace nolu {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

std::string escape_controls(std::string_view text, const ControlEscapes& escapes) {
  std::string out;
  out.reserve(text.size());
  const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const auto code = [&out](unsigned value, const char* format) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, format, value);
    out += buffer;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = byte(i);
    if (c == '\n' || c == '\r' || c == '\t') {
      out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
    } else if (escapes.quoting && (c == '"' || c == '\\')) {
      out += '\\';
      out += static_cast<char>(c);
    } else if (escapes.quoting && c == '\0') {
      out += "\\0";
    } else if (c < 0x20 || c == 0x7F) {
      code(c, escapes.hex_bytes ? "\\x%02x" : "\\u{%x}");
    } else if (c == 0xC2 && i + 1 < text.size() && byte(i + 1) >= 0x80 && byte(i + 1) <= 0x9F &&
               (escapes.all_c1 || byte(i + 1) == 0x85)) {
      code(byte(++i), "\\u{%x}");
    } else if (escapes.separators && c == 0xE2 && i + 2 < text.size() && byte(i + 1) == 0x80 &&
               (byte(i + 2) == 0xA8 || byte(i + 2) == 0xA9)) {
      code(byte(i + 2) == 0xA8 ? 0x2028 : 0x2029, "\\u{%x}");
      i += 2;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace nolu
