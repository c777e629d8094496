#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "custom_hotkeys/hotkey_state.h"

// Bindings on F12. Their grab keeps the press, its repeats and its release
// from every other program; these rules decide the one dispatch per press.
namespace nolu {

/// The first action (gameMode, switchScreen, togglePet) bound to `key` F12
/// with exactly `modifiers`; none for another key or while suspended.
std::optional<std::string_view> match_f12_shortcut(const HotkeyShared& shared, std::uint32_t key,
                                                   std::uint32_t modifiers);

/// One event of a grabbed F12 combination. A matching press sets the latch
/// and answers its action, unless the latch was already set (a repeat); a
/// release clears the latch.
std::optional<std::string_view> on_f12_key_event(HotkeyShared& shared, bool press, std::uint32_t modifiers);

}  // namespace nolu
