#pragma once

#include "lib/input/input_hook.h"
#include "platform/active_window_source.h"

// The foreground window as the input hook sees it: the main thread publishes
// the desktop's active window in the hook's snapshot, and the hook hands it
// to LAST_FOREGROUND_WINDOW as events arrive.
namespace nolu {

/// Publishes the active window (window and class) in the snapshot when it
/// differs from the one published.
void publish_active_window(platform::ActiveWindowSource& source, WindowSnapshotCell& cell);

/// Answers the source's descriptor turning readable: publishes the active
/// window while announcements are pending (reading the window may let new
/// ones in). An error once the source can announce nothing more.
Status on_active_window_notices(platform::ActiveWindowSource& source, WindowSnapshotCell& cell);

/// Stores the window that has the focus as the program starts in
/// LAST_FOREGROUND_WINDOW (0 when there is none).
void remember_start_foreground_window(platform::ActiveWindowSource& source);

}  // namespace nolu
