#pragma once

#include <string>

#include "base/result.h"
#include "framework/app_handle.h"
#include "lib/commands/payload_records.h"
#include "lib/input/input_events.h"

// The input features' calls on the running application: set-up, the end, the
// input hook's host and the window events reach pointer passthrough, the
// cursor override, the dock menu and the focus hand-back through these, with
// the records they need looked up on the application handle.
namespace nolu {

/// Gives the user back the system cursors and clears the override flags (the
/// system cursors are opened on the first call).
void reset_cursor_override();
/// Sets up pointer passthrough and the native input overlay; the window facts
/// the input hook reads are published in the managed `WindowSnapshotCell`.
void prepare_native_input_overlay(const framework::AppHandle& app);

/// Carries out the hook's window work on the main thread (passthrough, cursor override, dock menu).
void run_hook_window_work(const framework::AppHandle& app, const WindowWork& work);

/// Re-applies the pet window's click-through; takes the passthrough record's lock itself.
void apply_main_passthrough(const framework::AppHandle& app);
/// Gives the focus back to the window that had it before the pet window lost
/// its title bar.
void restore_foreground_window(const framework::AppHandle& app);

}  // namespace nolu
