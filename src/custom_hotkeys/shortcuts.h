#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/result.h"
#include "base/strict_json.h"

// The three hotkey bindings in the Windows key form (modifier bits and
// virtual-key codes), the one form of files, commands, events and pages.
namespace nolu {

inline constexpr std::uint32_t kModAlt = 1;
inline constexpr std::uint32_t kModControl = 2;
inline constexpr std::uint32_t kModShift = 4;
inline constexpr std::uint32_t kModWin = 8;
inline constexpr std::uint32_t kVkF12 = 123;

/// One hotkey; key 0 with modifiers 0 is unbound.
struct Binding {
  std::uint32_t modifiers = 0;
  std::uint32_t key = 0;

  bool operator==(const Binding&) const = default;
};

/// The bindings of the three actions, in action order; defaults F7, F8, F9.
struct Shortcuts {
  Binding game_mode{0, 118};
  Binding switch_screen{0, 119};
  Binding toggle_pet{0, 120};

  bool operator==(const Shortcuts&) const = default;
};

inline constexpr std::size_t kShortcutCount = 3;
/// The action names, also the JSON keys and the "app-shortcut" payloads.
inline constexpr std::array<std::string_view, kShortcutCount> kShortcutActions = {"gameMode", "switchScreen",
                                                                                  "togglePet"};
/// The hotkey id of action i is kFirstHotkeyId + i.
inline constexpr int kFirstHotkeyId = 5007;

const Binding& binding_at(const Shortcuts& shortcuts, std::size_t index);

/// Object form {"modifiers", "key"} or array form [modifiers, key]; integers 0 to 2^32-1.
const strict_json::RecordSpec<Binding>& record_spec(strict_json::Tag<Binding>);
/// Object form with the three keys (each exactly once) or an array of exactly three bindings.
const strict_json::RecordSpec<Shortcuts>& record_spec(strict_json::Tag<Shortcuts>);

/// Checks each binding against the class of its key and the three against each
/// other; the first failure decides: "invalid" or "duplicate".
Status validate_shortcuts(const Shortcuts& shortcuts);

}  // namespace nolu
