#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nolu {

/// The key names the input hook knows, in their fixed order. The pages
/// compare them as written (case-sensitive), e.g. "F5".
extern const std::array<std::string_view, 145> kNamedKeys;

/// Where the code of a key without a name comes from.
enum class RawKeyKind {
  scan_code,
  win_virtual_keycode,
  linux_xorg_keycode,
  linux_console_keycode,
  mac_virtual_keycode
};

/// A key as the input hook reports it: a named key, an unnamed key with its
/// Windows virtual-key code, or a raw key with the code of its source.
struct KeyIdentity {
  enum class Kind { named, unknown, raw };
  Kind kind = Kind::named;
  std::string_view name;   // named: one of kNamedKeys
  std::uint32_t code = 0;  // unknown: virtual-key code; raw: the raw code
  RawKeyKind raw_kind = RawKeyKind::linux_xorg_keycode;

  static KeyIdentity named_key(std::string_view name) { return {Kind::named, name, 0, {}}; }
  static KeyIdentity unknown_key(std::uint32_t vk) { return {Kind::unknown, {}, vk, {}}; }
  static KeyIdentity raw_key(RawKeyKind kind, std::uint32_t code) { return {Kind::raw, {}, code, kind}; }

  bool operator==(const KeyIdentity&) const = default;
};

/// The name sent with "key-press" and "key-release": F1 to F12 also for the
/// unnamed virtual-key codes 112 to 123; "Unknown(<vk>)" for other unnamed
/// keys; "RawKey(<Kind>(<code>))" for raw ones.
std::string key_identity_name(const KeyIdentity& key);

/// The name of an X keysym (the key's symbol in the first group, first
/// level), or none when the keysym stands for no named key.
std::optional<std::string_view> key_name_for_keysym(std::uint32_t keysym);

/// The name of the key at an X keycode of the evdev keyboard layout (the
/// physical position), or none. Covers keys whose symbol in the current
/// layout is not a named one (e.g. "&" on the digit row of a French layout).
std::optional<std::string_view> key_name_for_evdev_keycode(std::uint32_t keycode);

/// An X key event as the hook reports it: named by its symbol, else by its
/// position, else a raw key with its X keycode.
KeyIdentity key_identity_from_x11(std::uint32_t keycode, std::uint32_t keysym);

}  // namespace nolu
