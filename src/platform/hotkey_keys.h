#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The Windows key form of the hotkeys on an X keyboard, without a display:
// which X key a virtual-key code stands for and how modifier bits map.
namespace nolu::platform {

/// How a key is found: by the symbol it types, or, for the punctuation keys,
/// by its XKB key name, which is its position on a US layout.
struct XKeyLookup {
  std::uint32_t keysym = 0;   // 0 when looked up by name
  std::string_view xkb_name;  // empty when looked up by symbol

  bool operator==(const XKeyLookup&) const = default;
};

/// The X key of a virtual-key code a hotkey may use (function keys, space
/// and navigation, digits, letters, punctuation); none for every other code.
std::optional<XKeyLookup> x_key_for_virtual_key(std::uint32_t vk);

/// X modifier masks: Alt Mod1, Ctrl Control, Shift Shift, Win Mod4.
std::uint32_t x_modifier_mask(std::uint32_t windows_modifiers);
/// The Windows modifier bits of an X modifier state; other bits are ignored.
std::uint32_t windows_modifier_bits(std::uint32_t x_state);

}  // namespace nolu::platform
