#include "lib/input/key_names.h"

#include <algorithm>
#include <utility>
#include <vector>

// Only the keysym constants; nothing of Xlib is linked here.
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

namespace nolu {

const std::array<std::string_view, 145> kNamedKeys = {
    "Alt",
    "AltGr",
    "Backspace",
    "CapsLock",
    "ControlLeft",
    "ControlRight",
    "Delete",
    "DownArrow",
    "End",
    "Escape",
    "F1",
    "F10",
    "F11",
    "F12",
    "F13",
    "F14",
    "F15",
    "F16",
    "F17",
    "F18",
    "F19",
    "F20",
    "F21",
    "F22",
    "F23",
    "F24",
    "F2",
    "F3",
    "F4",
    "F5",
    "F6",
    "F7",
    "F8",
    "F9",
    "Home",
    "LeftArrow",
    "MetaLeft",
    "MetaRight",
    "PageDown",
    "PageUp",
    "Return",
    "RightArrow",
    "ShiftLeft",
    "ShiftRight",
    "Space",
    "Tab",
    "UpArrow",
    "PrintScreen",
    "ScrollLock",
    "Pause",
    "NumLock",
    "BackQuote",
    "Num1",
    "Num2",
    "Num3",
    "Num4",
    "Num5",
    "Num6",
    "Num7",
    "Num8",
    "Num9",
    "Num0",
    "Minus",
    "Equal",
    "KeyQ",
    "KeyW",
    "KeyE",
    "KeyR",
    "KeyT",
    "KeyY",
    "KeyU",
    "KeyI",
    "KeyO",
    "KeyP",
    "LeftBracket",
    "RightBracket",
    "KeyA",
    "KeyS",
    "KeyD",
    "KeyF",
    "KeyG",
    "KeyH",
    "KeyJ",
    "KeyK",
    "KeyL",
    "SemiColon",
    "Quote",
    "BackSlash",
    "IntlBackslash",
    "IntlRo",
    "IntlYen",
    "KanaMode",
    "KeyZ",
    "KeyX",
    "KeyC",
    "KeyV",
    "KeyB",
    "KeyN",
    "KeyM",
    "Comma",
    "Dot",
    "Slash",
    "Insert",
    "KpReturn",
    "KpMinus",
    "KpPlus",
    "KpMultiply",
    "KpDivide",
    "KpDecimal",
    "KpEqual",
    "KpComma",
    "Kp0",
    "Kp1",
    "Kp2",
    "Kp3",
    "Kp4",
    "Kp5",
    "Kp6",
    "Kp7",
    "Kp8",
    "Kp9",
    "VolumeUp",
    "VolumeDown",
    "VolumeMute",
    "Lang1",
    "Lang2",
    "Lang3",
    "Lang4",
    "Lang5",
    "Function",
    "Apps",
    "Cancel",
    "Clear",
    "Kana",
    "Hangul",
    "Junja",
    "Final",
    "Hanja",
    "Hanji",
    "Print",
    "Select",
    "Execute",
    "Help",
    "Sleep",
    "Separator",
};

namespace {

using KeysymName = std::pair<std::uint32_t, std::string_view>;

// Symbols of the first level: letters appear lower-case there, keypad keys as
// their navigation symbol (KP_End for Kp1), since the level does not follow NumLock.
std::vector<KeysymName> keysym_table() {
  std::vector<KeysymName> t = {
      {XK_Alt_L, "Alt"},
      {XK_Alt_R, "AltGr"},
      {XK_ISO_Level3_Shift, "AltGr"},
      {XK_Mode_switch, "AltGr"},
      {XK_BackSpace, "Backspace"},
      {XK_Caps_Lock, "CapsLock"},
      {XK_Control_L, "ControlLeft"},
      {XK_Control_R, "ControlRight"},
      {XK_Delete, "Delete"},
      {XK_Down, "DownArrow"},
      {XK_End, "End"},
      {XK_Escape, "Escape"},
      {XK_Home, "Home"},
      {XK_Left, "LeftArrow"},
      {XK_Super_L, "MetaLeft"},
      {XK_Hyper_L, "MetaLeft"},
      {XK_Super_R, "MetaRight"},
      {XK_Hyper_R, "MetaRight"},
      {XK_Next, "PageDown"},
      {XK_Prior, "PageUp"},
      {XK_Return, "Return"},
      {XK_Right, "RightArrow"},
      {XK_Shift_L, "ShiftLeft"},
      {XK_Shift_R, "ShiftRight"},
      {XK_space, "Space"},
      {XK_Tab, "Tab"},
      {XK_ISO_Left_Tab, "Tab"},
      {XK_Up, "UpArrow"},
      {XK_Print, "PrintScreen"},
      {XK_Sys_Req, "PrintScreen"},
      {XK_Scroll_Lock, "ScrollLock"},
      {XK_Pause, "Pause"},
      {XK_Break, "Pause"},
      {XK_Num_Lock, "NumLock"},
      {XK_grave, "BackQuote"},
      {XK_minus, "Minus"},
      {XK_equal, "Equal"},
      {XK_bracketleft, "LeftBracket"},
      {XK_bracketright, "RightBracket"},
      {XK_semicolon, "SemiColon"},
      {XK_apostrophe, "Quote"},
      {XK_backslash, "BackSlash"},
      {XK_less, "IntlBackslash"},
      {XK_yen, "IntlYen"},
      {XK_Hiragana_Katakana, "KanaMode"},
      {XK_comma, "Comma"},
      {XK_period, "Dot"},
      {XK_slash, "Slash"},
      {XK_Insert, "Insert"},
      {XK_KP_Enter, "KpReturn"},
      {XK_KP_Subtract, "KpMinus"},
      {XK_KP_Add, "KpPlus"},
      {XK_KP_Multiply, "KpMultiply"},
      {XK_KP_Divide, "KpDivide"},
      {XK_KP_Decimal, "KpDecimal"},
      {XK_KP_Delete, "KpDecimal"},
      {XK_KP_Equal, "KpEqual"},
      {XK_KP_Separator, "KpComma"},
      {XK_KP_Insert, "Kp0"},
      {XK_KP_End, "Kp1"},
      {XK_KP_Down, "Kp2"},
      {XK_KP_Next, "Kp3"},
      {XK_KP_Left, "Kp4"},
      {XK_KP_Begin, "Kp5"},
      {XK_KP_Right, "Kp6"},
      {XK_KP_Home, "Kp7"},
      {XK_KP_Up, "Kp8"},
      {XK_KP_Prior, "Kp9"},
      {XF86XK_AudioRaiseVolume, "VolumeUp"},
      {XF86XK_AudioLowerVolume, "VolumeDown"},
      {XF86XK_AudioMute, "VolumeMute"},
      {XK_Katakana, "Lang3"},
      {XK_Hiragana, "Lang4"},
      {XK_Zenkaku_Hankaku, "Lang5"},
      {XK_Menu, "Apps"},
      {XK_Cancel, "Cancel"},
      {XK_Clear, "Clear"},
      {XK_Kana_Lock, "Kana"},
      {XK_Kana_Shift, "Kana"},
      {XK_Hangul, "Hangul"},
      {XK_Hangul_Jeonja, "Junja"},
      {XK_Hangul_Hanja, "Hanja"},
      {XK_Kanji, "Hanji"},
      {XK_Select, "Select"},
      {XK_Execute, "Execute"},
      {XK_Help, "Help"},
      {XF86XK_Sleep, "Sleep"},
  };
  static constexpr std::string_view kFunctionKeys[] = {
      "F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",  "F9",  "F10", "F11", "F12",
      "F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
  for (std::uint32_t i = 0; i < 24; ++i) t.emplace_back(XK_F1 + i, kFunctionKeys[i]);
  static constexpr std::string_view kDigits[] = {"Num0", "Num1", "Num2", "Num3", "Num4",
                                                 "Num5", "Num6", "Num7", "Num8", "Num9"};
  static constexpr std::string_view kKeypadDigits[] = {"Kp0", "Kp1", "Kp2", "Kp3", "Kp4",
                                                       "Kp5", "Kp6", "Kp7", "Kp8", "Kp9"};
  for (std::uint32_t i = 0; i < 10; ++i) {
    t.emplace_back(XK_0 + i, kDigits[i]);
    t.emplace_back(XK_KP_0 + i, kKeypadDigits[i]);
  }
  static constexpr std::string_view kLetters[] = {
      "KeyA", "KeyB", "KeyC", "KeyD", "KeyE", "KeyF", "KeyG", "KeyH", "KeyI", "KeyJ", "KeyK", "KeyL", "KeyM",
      "KeyN", "KeyO", "KeyP", "KeyQ", "KeyR", "KeyS", "KeyT", "KeyU", "KeyV", "KeyW", "KeyX", "KeyY", "KeyZ"};
  for (std::uint32_t i = 0; i < 26; ++i) {
    t.emplace_back(XK_a + i, kLetters[i]);
    t.emplace_back(XK_A + i, kLetters[i]);
  }
  std::sort(t.begin(), t.end());
  return t;
}

// X keycodes of the evdev rules: the Linux input code plus 8.
std::array<std::string_view, 256> evdev_table() {
  std::array<std::string_view, 256> t{};
  auto run = [&t](std::uint32_t first, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) t[first++] = name;
  };
  run(9, {"Escape",      "Num1",     "Num2", "Num3",      "Num4",        "Num5",         "Num6",
          "Num7",        "Num8",     "Num9", "Num0",      "Minus",       "Equal",        "Backspace",
          "Tab",         "KeyQ",     "KeyW", "KeyE",      "KeyR",        "KeyT",         "KeyY",
          "KeyU",        "KeyI",     "KeyO", "KeyP",      "LeftBracket", "RightBracket", "Return",
          "ControlLeft", "KeyA",     "KeyS", "KeyD",      "KeyF",        "KeyG",         "KeyH",
          "KeyJ",        "KeyK",     "KeyL", "SemiColon", "Quote",       "BackQuote",    "ShiftLeft",
          "BackSlash",   "KeyZ",     "KeyX", "KeyC",      "KeyV",        "KeyB",         "KeyN",
          "KeyM",        "Comma",    "Dot",  "Slash",     "ShiftRight",  "KpMultiply",   "Alt",
          "Space",       "CapsLock", "F1",   "F2",        "F3",          "F4",           "F5",
          "F6",          "F7",       "F8",   "F9",        "F10",         "NumLock",      "ScrollLock",
          "Kp7",         "Kp8",      "Kp9",  "KpMinus",   "Kp4",         "Kp5",          "Kp6",
          "KpPlus",      "Kp1",      "Kp2",  "Kp3",       "Kp0",         "KpDecimal"});
  run(93, {"Lang5", "IntlBackslash", "F11", "F12", "IntlRo", "Lang3", "Lang4"});
  t[101] = "KanaMode";
  t[103] = "KpComma";
  run(104, {"KpReturn", "ControlRight", "KpDivide", "PrintScreen", "AltGr"});
  run(110, {"Home", "UpArrow", "PageUp", "LeftArrow", "RightArrow", "End", "DownArrow", "PageDown", "Insert",
            "Delete"});
  run(121, {"VolumeMute", "VolumeDown", "VolumeUp"});
  t[125] = "KpEqual";
  t[127] = "Pause";
  run(129, {"KpComma", "Hangul", "Hanja", "IntlYen", "MetaLeft", "MetaRight", "Apps"});
  t[146] = "Help";
  t[150] = "Sleep";
  run(191, {"F13", "F14", "F15", "F16", "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"});
  return t;
}

std::string_view raw_kind_name(RawKeyKind kind) {
  switch (kind) {
    case RawKeyKind::scan_code:
      return "ScanCode";
    case RawKeyKind::win_virtual_keycode:
      return "WinVirtualKeycode";
    case RawKeyKind::linux_xorg_keycode:
      return "LinuxXorgKeycode";
    case RawKeyKind::linux_console_keycode:
      return "LinuxConsoleKeycode";
    case RawKeyKind::mac_virtual_keycode:
      return "MacVirtualKeycode";
  }
  return "ScanCode";
}

}  // namespace

std::string key_identity_name(const KeyIdentity& key) {
  switch (key.kind) {
    case KeyIdentity::Kind::named:
      return std::string(key.name);
    case KeyIdentity::Kind::unknown:
      if (key.code >= 112 && key.code <= 123) return "F" + std::to_string(key.code - 111);
      return "Unknown(" + std::to_string(key.code) + ")";
    case KeyIdentity::Kind::raw:
      return "RawKey(" + std::string(raw_kind_name(key.raw_kind)) + "(" + std::to_string(key.code) + "))";
  }
  return {};
}

std::optional<std::string_view> key_name_for_keysym(std::uint32_t keysym) {
  static const std::vector<KeysymName> table = keysym_table();
  auto it =
      std::lower_bound(table.begin(), table.end(), keysym,
                       [](const KeysymName& entry, std::uint32_t value) { return entry.first < value; });
  if (it == table.end() || it->first != keysym) return std::nullopt;
  return it->second;
}

std::optional<std::string_view> key_name_for_evdev_keycode(std::uint32_t keycode) {
  static const std::array<std::string_view, 256> table = evdev_table();
  if (keycode >= table.size() || table[keycode].empty()) return std::nullopt;
  return table[keycode];
}

KeyIdentity key_identity_from_x11(std::uint32_t keycode, std::uint32_t keysym) {
  if (auto name = key_name_for_keysym(keysym)) return KeyIdentity::named_key(*name);
  if (auto name = key_name_for_evdev_keycode(keycode)) return KeyIdentity::named_key(*name);
  return KeyIdentity::raw_key(RawKeyKind::linux_xorg_keycode, keycode);
}

}  // namespace nolu
