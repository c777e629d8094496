#pragma once

#include <cstdint>
#include <memory>

#include "framework/app_handle.h"
#include "lib/input/input_events.h"
#include "lib/input/input_hook.h"

// Pointer passthrough on the running program: the pet window's shape and
// click-through through the toolkit, the native input overlay as an X window
// on the toolkit's connection, and the watch of the desktop's windows that
// keeps the overlay above the pet and the hook's list of foreign topmost
// windows current. Main thread only.
namespace nolu {

/// Registers the managed `MainPassthroughDriver`, creates the overlay's state
/// and starts the watches; everything the hook needs to know is published in
/// `windows`. Failures are reported and leave passthrough without a driver
/// (the commands then only store what they are given).
void install_pointer_passthrough(const framework::AppHandle& app,
                                 std::shared_ptr<WindowSnapshotCell> windows);

/// The input hook's window work: click-through refresh and the cursor override.
void run_passthrough_window_work(const framework::AppHandle& app, const WindowWork& work);

/// Hides the overlay while the dock menu is open or the pet moves to another
/// monitor, and shows it again after; nothing without an overlay.
void suspend_native_input_overlay(const framework::AppHandle& app, bool suspend);

/// The pet page went away: nothing keeps taking the pointer for it.
void release_main_pointer_after_page_death(const framework::AppHandle& app);

}  // namespace nolu
