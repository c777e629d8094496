#pragma once

#include "base/result.h"
#include "custom_hotkeys/shortcuts.h"

// The three commands of the hotkeys, on the process's hotkey thread.
namespace nolu {

/// The current bindings (the defaults until the start has loaded them).
Shortcuts get_app_shortcuts();
/// Validates on the calling task, then has the hotkey thread try, save and
/// take the bindings: "invalid", "duplicate", "occupied", "save_failed" or "unavailable".
Status set_app_shortcuts(const Shortcuts& config);
/// Suspends (true) or resumes (false) the hotkeys while a page captures a key.
Status set_shortcut_capture(bool active);

}  // namespace nolu
