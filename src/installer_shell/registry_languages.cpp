#include "installer_shell/registry_languages.h"

#include <cstdint>
#include <string_view>

#include "lib/storage/registry_store.h"

namespace nolu::installer_shell {

namespace {

constexpr std::string_view kUserProfileKey = "Control Panel\\International\\User Profile";
constexpr std::string_view kLanguagesValue = "Languages";

// UTF-8 to UTF-16; nothing for text that is not valid UTF-8.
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

std::optional<std::u16string> read_user_profile_languages(const std::filesystem::path& registry_folder) {
  auto value = read_registry_value(registry_folder, {RegistryHive::current_user, std::string(kUserProfileKey)},
                                   kLanguagesValue);
  if (!value || !value.value() || value.value()->type != RegistryValueType::multi_string) return std::nullopt;
  std::u16string units;
  for (const std::string& text : value.value()->strings) {
    // A text the registry could not hold is left out, as the list reader
    // leaves out a piece it cannot decode; its neighbours still count.
    auto piece = utf16_of(text);
    if (!piece) continue;
    units += *piece;
    units.push_back(u'\0');
  }
  if (!units.empty()) units.push_back(u'\0');
  return units;
}

}  // namespace nolu::installer_shell
