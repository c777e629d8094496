#pragma once

#include <atomic>
#include <mutex>
#include <optional>

#include "custom_hotkeys/shortcuts.h"

namespace nolu {

/// What the hotkey thread shares with the commands, the input hook and the
/// F12 path. The process has one (process_hotkeys); tests make their own.
struct HotkeyShared {
  mutable std::mutex mutex;            // guards `current` only, held to copy or replace it
  std::optional<Shortcuts> current;    // unset until the start has loaded the bindings
  std::atomic<bool> suspended{false};  // written by the hotkey thread alone
  std::atomic<bool> f12_latch{false};  // from a dispatched F12 press to its release
};

/// A copy of the current bindings; the defaults while none are set.
Shortcuts current_shortcuts(const HotkeyShared& shared);
void store_current_shortcuts(HotkeyShared& shared, const Shortcuts& shortcuts);

HotkeyShared& process_hotkeys();
/// The current bindings of the process.
Shortcuts current_shortcuts();
/// True while a page captures a new shortcut: hotkeys, key-press events and F12 bindings rest.
bool hotkeys_suspended();

}  // namespace nolu
