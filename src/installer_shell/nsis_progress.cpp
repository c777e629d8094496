#include "installer_shell/nsis_progress.h"

#include <fcntl.h>
#include <unistd.h>

namespace nolu::installer_shell {

namespace {

bool is_trimmed(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000 || c == 0x0000 || c == 0xFEFF;
}

std::optional<std::u32string> decode_utf16(const std::vector<std::uint16_t>& units) {
  std::u32string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const std::uint16_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF) return std::nullopt;
      text += static_cast<char32_t>(0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    } else {
      text += unit;
    }
  }
  return text;
}

std::optional<std::u32string> decode_utf8(std::string_view bytes) {
  std::u32string text;
  for (std::size_t i = 0; i < bytes.size();) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (b0 < 0x80) {
      c = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, c = b0 & 0x1F, minimum = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, c = b0 & 0x0F, minimum = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, c = b0 & 0x07, minimum = 0x10000;
    } else {
      return std::nullopt;
    }
    if (extra > 0 && i + extra >= bytes.size()) return std::nullopt;
    for (int k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) return std::nullopt;
      c = (c << 6) | (b & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    text += c;
    i += 1 + extra;
  }
  return text;
}

}  // namespace

std::vector<std::uint16_t> utf16le_units_from_bytes(std::string_view bytes) {
  std::vector<std::uint16_t> units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    units.push_back(static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[i]) |
                                               (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return units;
}

std::optional<NsisProgressRecord> parse_nsis_progress(std::string_view bytes) {
  if (bytes.empty()) return std::nullopt;
  bool utf16 = false;
  for (std::size_t i = 1; i < bytes.size(); i += 2) utf16 = utf16 || bytes[i] == '\0';
  const std::optional<std::u32string> decoded =
      utf16 ? decode_utf16(utf16le_units_from_bytes(bytes)) : decode_utf8(bytes);
  if (!decoded) return std::nullopt;
  std::u32string_view text = *decoded;
  while (!text.empty() && is_trimmed(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_trimmed(text.back())) text.remove_suffix(1);

  const std::size_t bar = text.find(U'|');
  if (bar == std::u32string_view::npos) return std::nullopt;
  std::u32string_view number = text.substr(0, bar);
  if (!number.empty() && number.front() == U'+') number.remove_prefix(1);
  if (number.empty()) return std::nullopt;
  unsigned value = 0;
  for (const char32_t c : number) {
    if (c < U'0' || c > U'9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - U'0');
    if (value > 255) return std::nullopt;
  }
  if (value > 95) return std::nullopt;
  NsisProgressRecord record{static_cast<std::uint8_t>(value), {}};
  for (const char32_t c : text.substr(bar + 1)) {
    if (!((c >= U'a' && c <= U'z') || c == U'-')) return std::nullopt;
    record.phase += static_cast<char>(c);
  }
  return record;
}

std::optional<NsisProgressRecord> read_nsis_progress(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[512];
  ssize_t got = 0;
  // The file holds one short line; anything long is not a record.
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0 && bytes.size() < 4096) bytes.append(buffer, got);
  ::close(fd);
  if (got < 0) return std::nullopt;
  return parse_nsis_progress(bytes);
}

std::optional<ProgressStatus> progress_status_for_phase(std::string_view phase) {
  static constexpr struct {
    std::string_view file_phase;
    ProgressStatus status;
  } kTable[] = {
      {"preparing", {"preparing", "正在准备安装"}},        {"runtime", {"preparing", "正在检查运行环境"}},
      {"main-binary", {"installing", "正在安装主程序"}},   {"resources", {"installing", "正在写入资源文件"}},
      {"registering", {"installing", "正在注册应用配置"}}, {"finishing", {"finishing", "正在完成配置"}},
      {"shortcuts", {"finishing", "正在创建快捷方式"}},
  };
  for (const auto& row : kTable) {
    if (row.file_phase == phase) return row.status;
  }
  return std::nullopt;
}

}  // namespace nolu::installer_shell
