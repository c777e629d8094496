#include "installer_shell/system_languages.h"

#include <cstdint>

namespace nolu::installer_shell {

namespace {

void append_utf8(std::string& out, std::uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Strict UTF-16: nothing when a surrogate has no partner.
std::optional<std::string> decode_utf16(std::u16string_view units) {
  std::string out;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      const std::uint32_t low = units[++i];
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

}  // namespace

std::vector<std::string> split_language_list(std::u16string_view units) {
  std::vector<std::string> languages;
  std::size_t start = 0;
  while (start <= units.size()) {
    std::size_t end = units.find(u'\0', start);
    if (end == std::u16string_view::npos) end = units.size();
    const std::u16string_view piece = units.substr(start, end - start);
    if (!piece.empty()) {
      if (auto text = decode_utf16(piece)) languages.push_back(std::move(*text));
    }
    start = end + 1;
  }
  return languages;
}

std::vector<std::string> preferred_system_ui_languages(
    const std::optional<std::u16string>& registry_value,
    const std::function<std::vector<std::string>()>& system_ui_languages) {
  if (registry_value) {
    std::vector<std::string> listed = split_language_list(*registry_value);
    if (!listed.empty()) return listed;
  }
  return system_ui_languages ? system_ui_languages() : std::vector<std::string>{};
}

std::string preferred_languages_log_line(const std::vector<std::string>& languages) {
  std::string line = "system preferred languages=[";
  for (std::size_t i = 0; i < languages.size(); ++i) {
    if (i > 0) line += ", ";
    line += '"' + languages[i] + '"';
  }
  return line + "]";
}

}  // namespace nolu::installer_shell
