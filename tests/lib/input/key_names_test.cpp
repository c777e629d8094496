#include "lib/input/key_names.h"

#include <gtest/gtest.h>

#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <algorithm>
#include <set>

namespace nolu {
namespace {

bool is_named_key(std::string_view name) {
  return std::find(kNamedKeys.begin(), kNamedKeys.end(), name) != kNamedKeys.end();
}

TEST(KeyNames, the_list_holds_145_distinct_names_in_order) {
  std::set<std::string_view> distinct(kNamedKeys.begin(), kNamedKeys.end());
  EXPECT_EQ(distinct.size(), 145u);
  EXPECT_EQ(kNamedKeys.front(), "Alt");
  EXPECT_EQ(kNamedKeys[26], "F2");
  EXPECT_EQ(kNamedKeys.back(), "Separator");
}

TEST(KeyNames, every_mapped_symbol_and_position_gives_a_listed_name) {
  for (std::uint32_t keycode = 0; keycode < 256; ++keycode) {
    if (auto name = key_name_for_evdev_keycode(keycode)) {
      EXPECT_TRUE(is_named_key(*name)) << keycode;
    }
  }
  for (std::uint32_t keysym = 0; keysym < 0x10000; ++keysym) {
    if (auto name = key_name_for_keysym(keysym)) {
      EXPECT_TRUE(is_named_key(*name)) << std::hex << keysym;
    }
  }
  for (std::uint32_t keysym = 0x1008FF00; keysym < 0x10090000; ++keysym) {
    if (auto name = key_name_for_keysym(keysym)) {
      EXPECT_TRUE(is_named_key(*name)) << std::hex << keysym;
    }
  }
}

TEST(KeyNames, keysym_spot_checks) {
  struct Row {
    std::uint32_t keysym;
    std::string_view name;
  };
  const Row rows[] = {
      {XK_a, "KeyA"},
      {XK_A, "KeyA"},
      {XK_z, "KeyZ"},
      {XK_q, "KeyQ"},
      {XK_0, "Num0"},
      {XK_1, "Num1"},
      {XK_9, "Num9"},
      {XK_F1, "F1"},
      {XK_F5, "F5"},
      {XK_F12, "F12"},
      {XK_F13, "F13"},
      {XK_F24, "F24"},
      {XK_KP_0, "Kp0"},
      {XK_KP_9, "Kp9"},
      {XK_KP_End, "Kp1"},
      {XK_KP_Insert, "Kp0"},
      {XK_KP_Begin, "Kp5"},
      {XK_KP_Enter, "KpReturn"},
      {XK_KP_Delete, "KpDecimal"},
      {XK_KP_Add, "KpPlus"},
      {XK_Shift_L, "ShiftLeft"},
      {XK_Shift_R, "ShiftRight"},
      {XK_Control_L, "ControlLeft"},
      {XK_Control_R, "ControlRight"},
      {XK_Alt_L, "Alt"},
      {XK_Alt_R, "AltGr"},
      {XK_ISO_Level3_Shift, "AltGr"},
      {XK_Super_L, "MetaLeft"},
      {XK_Super_R, "MetaRight"},
      {XK_Return, "Return"},
      {XK_BackSpace, "Backspace"},
      {XK_space, "Space"},
      {XK_grave, "BackQuote"},
      {XK_apostrophe, "Quote"},
      {XK_period, "Dot"},
      {XK_Print, "PrintScreen"},
      {XK_Next, "PageDown"},
      {XK_Prior, "PageUp"},
      {XK_Menu, "Apps"},
      {XK_ISO_Left_Tab, "Tab"},
      {XF86XK_AudioRaiseVolume, "VolumeUp"},
      {XF86XK_AudioMute, "VolumeMute"},
  };
  for (const Row& r : rows) EXPECT_EQ(key_name_for_keysym(r.keysym), r.name) << std::hex << r.keysym;
  EXPECT_EQ(key_name_for_keysym(XK_ampersand), std::nullopt);
  EXPECT_EQ(key_name_for_keysym(XK_Cyrillic_ef), std::nullopt);
  EXPECT_EQ(key_name_for_keysym(0), std::nullopt);
}

TEST(KeyNames, x11_keys_fall_back_to_position_then_to_raw_keycode) {
  // French layout: the key of "1" gives "&", a Russian layout gives Cyrillic letters.
  EXPECT_EQ(key_identity_from_x11(10, XK_ampersand), KeyIdentity::named_key("Num1"));
  EXPECT_EQ(key_identity_from_x11(41, XK_Cyrillic_a), KeyIdentity::named_key("KeyF"));
  // The symbol decides over the position: "a" on the AZERTY key where QWERTY has "q".
  EXPECT_EQ(key_identity_from_x11(24, XK_a), KeyIdentity::named_key("KeyA"));
  EXPECT_EQ(key_identity_from_x11(67, 0), KeyIdentity::named_key("F1"));
  EXPECT_EQ(key_identity_from_x11(91, 0), KeyIdentity::named_key("KpDecimal"));
  EXPECT_EQ(key_identity_from_x11(133, 0), KeyIdentity::named_key("MetaLeft"));
  EXPECT_EQ(key_identity_from_x11(202, 0), KeyIdentity::named_key("F24"));
  const KeyIdentity unknown = key_identity_from_x11(248, 0);
  EXPECT_EQ(unknown, KeyIdentity::raw_key(RawKeyKind::linux_xorg_keycode, 248));
  EXPECT_EQ(key_identity_name(unknown), "RawKey(LinuxXorgKeycode(248))");
}

}  // namespace
}  // namespace nolu
