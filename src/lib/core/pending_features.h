#pragma once

#include <string>

#include "framework/application.h"
#include "framework/result.h"
#include "lib/commands/payload_records.h"
#include "lib/input/input_events.h"

// Start-up and window-event steps whose features have not landed yet. Each is
// called where the feature belongs and does nothing until it lands; the
// feature replaces the body, not the call.
namespace nolu {

// ---- set-up ----
/// Gives the user back the system cursors and clears the override flags.
void reset_cursor_override();
/// Sets up pointer passthrough and the native input overlay; the window facts
/// the input hook reads are published in the managed `WindowSnapshotCell`.
void prepare_native_input_overlay(const framework::AppHandle& app);

// ---- input hook ----
/// Carries out the hook's window work on the main thread (passthrough, cursor override, dock menu).
void run_hook_window_work(const framework::AppHandle& app, const WindowWork& work);

// ---- pet window placement, dock menu ----
/// Re-applies the pet window's click-through; takes the passthrough record's lock itself (pointer
/// passthrough).
void apply_main_passthrough(const framework::AppHandle& app);
/// Gives the focus back to the window that had it before the pet window lost
/// its title bar (pet window placement).
void restore_foreground_window(const framework::AppHandle& app);

}  // namespace nolu
