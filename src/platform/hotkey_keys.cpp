#include "platform/hotkey_keys.h"

#include <array>
#include <utility>

#include <X11/X.h>
#include <X11/keysym.h>

namespace nolu::platform {
namespace {

// The Windows modifier bits (Alt, Control, Shift, Win) and their X masks.
constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 4> kModifierMasks{{
    {1, Mod1Mask},
    {2, ControlMask},
    {4, ShiftMask},
    {8, Mod4Mask},
}};

// VK_OEM_1 to VK_OEM_3 and VK_OEM_4 to VK_OEM_7 by the US key they name.
constexpr std::array<std::pair<std::uint32_t, std::string_view>, 11> kPunctuationKeys{{
    {0xBA, "AC10"},  // ; :
    {0xBB, "AE12"},  // = +
    {0xBC, "AB08"},  // , <
    {0xBD, "AE11"},  // - _
    {0xBE, "AB09"},  // . >
    {0xBF, "AB10"},  // / ?
    {0xC0, "TLDE"},  // ` ~
    {0xDB, "AD11"},  // [ {
    {0xDC, "BKSL"},  // \ |
    {0xDD, "AD12"},  // ] }
    {0xDE, "AC11"},  // ' "
}};

constexpr std::array<std::pair<std::uint32_t, std::uint32_t>, 11> kNavigationKeys{{
    {0x20, XK_space},
    {0x21, XK_Prior},
    {0x22, XK_Next},
    {0x23, XK_End},
    {0x24, XK_Home},
    {0x25, XK_Left},
    {0x26, XK_Up},
    {0x27, XK_Right},
    {0x28, XK_Down},
    {0x2D, XK_Insert},
    {0x2E, XK_Delete},
}};

}  // namespace

std::optional<XKeyLookup> x_key_for_virtual_key(std::uint32_t vk) {
  if (vk >= 0x70 && vk <= 0x87) return XKeyLookup{XK_F1 + (vk - 0x70), {}};
  if (vk >= 0x30 && vk <= 0x39) return XKeyLookup{XK_0 + (vk - 0x30), {}};
  if (vk >= 0x41 && vk <= 0x5A) return XKeyLookup{XK_a + (vk - 0x41), {}};
  for (const auto& [code, keysym] : kNavigationKeys)
    if (code == vk) return XKeyLookup{keysym, {}};
  for (const auto& [code, name] : kPunctuationKeys)
    if (code == vk) return XKeyLookup{0, name};
  return std::nullopt;
}

std::uint32_t x_modifier_mask(std::uint32_t windows_modifiers) {
  std::uint32_t mask = 0;
  for (const auto& [bit, x_mask] : kModifierMasks)
    if (windows_modifiers & bit) mask |= x_mask;
  return mask;
}

std::uint32_t windows_modifier_bits(std::uint32_t x_state) {
  std::uint32_t bits = 0;
  for (const auto& [bit, x_mask] : kModifierMasks)
    if (x_state & x_mask) bits |= bit;
  return bits;
}

}  // namespace nolu::platform
