// The Windows key form on an X keyboard, without a display.
#include "platform/hotkey_keys.h"

#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/keysym.h>

namespace nolu::platform {
namespace {

struct KeyCase {
  std::uint32_t vk;
  std::optional<XKeyLookup> expected;
};

TEST(HotkeyKeys, every_hotkey_key_has_its_x_key_and_nothing_else_has_one) {
  const KeyCase cases[] = {
      {0x70, XKeyLookup{XK_F1, {}}},
      {0x7B, XKeyLookup{XK_F12, {}}},
      {0x87, XKeyLookup{XK_F24, {}}},
      {0x20, XKeyLookup{XK_space, {}}},
      {0x21, XKeyLookup{XK_Prior, {}}},
      {0x22, XKeyLookup{XK_Next, {}}},
      {0x23, XKeyLookup{XK_End, {}}},
      {0x24, XKeyLookup{XK_Home, {}}},
      {0x25, XKeyLookup{XK_Left, {}}},
      {0x26, XKeyLookup{XK_Up, {}}},
      {0x27, XKeyLookup{XK_Right, {}}},
      {0x28, XKeyLookup{XK_Down, {}}},
      {0x2D, XKeyLookup{XK_Insert, {}}},
      {0x2E, XKeyLookup{XK_Delete, {}}},
      {0x30, XKeyLookup{XK_0, {}}},
      {0x39, XKeyLookup{XK_9, {}}},
      {0x41, XKeyLookup{XK_a, {}}},
      {0x5A, XKeyLookup{XK_z, {}}},
      {0xBA, XKeyLookup{0, "AC10"}},
      {0xBB, XKeyLookup{0, "AE12"}},
      {0xBC, XKeyLookup{0, "AB08"}},
      {0xBD, XKeyLookup{0, "AE11"}},
      {0xBE, XKeyLookup{0, "AB09"}},
      {0xBF, XKeyLookup{0, "AB10"}},
      {0xC0, XKeyLookup{0, "TLDE"}},
      {0xDB, XKeyLookup{0, "AD11"}},
      {0xDC, XKeyLookup{0, "BKSL"}},
      {0xDD, XKeyLookup{0, "AD12"}},
      {0xDE, XKeyLookup{0, "AC11"}},
      {0x00, std::nullopt},
      {0x0D, std::nullopt},
      {0x1B, std::nullopt},
      {0x29, std::nullopt},
      {0x60, std::nullopt},
      {0x88, std::nullopt},
      {0xC1, std::nullopt},
      {0xDF, std::nullopt},
      {0x5B, std::nullopt},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(x_key_for_virtual_key(c.vk), c.expected) << std::hex << c.vk;
}

TEST(HotkeyKeys, modifiers_map_both_ways_and_lock_keys_are_ignored) {
  EXPECT_EQ(x_modifier_mask(0), 0u);
  EXPECT_EQ(x_modifier_mask(1), unsigned{Mod1Mask});
  EXPECT_EQ(x_modifier_mask(2), unsigned{ControlMask});
  EXPECT_EQ(x_modifier_mask(4), unsigned{ShiftMask});
  EXPECT_EQ(x_modifier_mask(8), unsigned{Mod4Mask});
  for (std::uint32_t bits = 0; bits < 16; ++bits)
    EXPECT_EQ(windows_modifier_bits(x_modifier_mask(bits)), bits);
  EXPECT_EQ(windows_modifier_bits(LockMask | Mod2Mask | Mod3Mask | Mod5Mask | Button1Mask), 0u);
}

}  // namespace
}  // namespace nolu::platform
