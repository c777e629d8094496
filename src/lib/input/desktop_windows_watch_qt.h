#pragma once

#include <memory>

#include "framework/application.h"
#include "lib/input/input_hook.h"

namespace nolu::platform {
class X11InputOverlayWindow;
}

namespace nolu {

/// Follows the desktop's windows from the main thread: keeps the hook's list
/// of foreign topmost windows current and the shown overlay right above the
/// pet window whenever the stacking changes. A failure is reported once; the
/// last list stays.
void watch_desktop_windows(const framework::AppHandle& app, std::shared_ptr<WindowSnapshotCell> windows,
                           std::shared_ptr<platform::X11InputOverlayWindow> overlay);

}  // namespace nolu
