#include "installer_shell/registry_languages.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string_view>

#include "framework/strict_json.h"
#include "lib/storage/local_file_read.h"

namespace nolu::installer_shell {

namespace {

constexpr std::size_t kMaxHiveFileBytes = 4 * 1024 * 1024;
constexpr std::string_view kUserProfileKey = "Control Panel\\International\\User Profile";
constexpr std::string_view kLanguagesValue = "Languages";

bool same_name(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

const nlohmann::json* member(const nlohmann::json& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  for (const auto& [key, value] : object.items()) {
    if (same_name(key, name)) return &value;
  }
  return nullptr;
}

// UTF-8 to UTF-16; nothing for text that is not valid UTF-8 (nlohmann keeps it as given).
std::optional<std::u16string> utf16_of(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::uint32_t code = 0;
    std::size_t length = 1;
    if (byte < 0x80) {
      code = byte;
    } else if ((byte & 0xE0) == 0xC0) {
      code = byte & 0x1F, length = 2;
    } else if ((byte & 0xF0) == 0xE0) {
      code = byte & 0x0F, length = 3;
    } else if ((byte & 0xF8) == 0xF0) {
      code = byte & 0x07, length = 4;
    } else {
      return std::nullopt;
    }
    if (i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      code = (code << 6) | (next & 0x3F);
    }
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code));
    }
    i += length;
  }
  return out;
}

}  // namespace

std::optional<std::filesystem::path> current_user_registry_file(const EnvLookup& env) {
  const std::optional<std::string> roaming = env("APPDATA");
  if (!roaming || roaming->empty() || !std::filesystem::path(*roaming).is_absolute()) return std::nullopt;
  return std::filesystem::path(*roaming) / "NoluMoxleRegistry" / "HKEY_CURRENT_USER.json";
}

std::optional<std::u16string> read_user_profile_languages(const std::filesystem::path& hive_file) {
  const LocalFileRead file = read_local_file(hive_file, kMaxHiveFileBytes);
  if (file.state != LocalFileState::read) return std::nullopt;
  auto hive = strict_json::parse(file.content);
  if (!hive) return std::nullopt;
  const nlohmann::json* key = member(hive.value(), kUserProfileKey);
  const nlohmann::json* value = key ? member(*key, kLanguagesValue) : nullptr;
  if (value == nullptr || !value->is_object()) return std::nullopt;
  const nlohmann::json* type = member(*value, "type");
  const nlohmann::json* data = member(*value, "data");
  if (type == nullptr || *type != "multi_string" || data == nullptr || !data->is_array()) return std::nullopt;
  std::u16string units;
  for (const nlohmann::json& text : *data) {
    if (!text.is_string()) return std::nullopt;
    auto piece = utf16_of(text.get<std::string>());
    if (!piece) return std::nullopt;
    units += *piece;
    units.push_back(u'\0');
  }
  if (!units.empty()) units.push_back(u'\0');
  return units;
}

}  // namespace nolu::installer_shell
