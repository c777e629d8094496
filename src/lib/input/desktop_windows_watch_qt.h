#pragma once

#include <memory>

#include "framework/app_handle.h"
#include "lib/input/input_hook.h"

namespace nolu::platform {
class X11InputOverlayWindow;
}

namespace nolu {

struct NativeInputOverlay;

/// Follows the desktop's windows from the main thread whenever they change:
/// keeps the hook's facts current (foreign topmost windows, the panel, the
/// popup menus, where windows above the overlay take the pointer), the pet
/// window on every workspace, the overlay hidden while the pet window is not
/// viewable and the shown overlay right above it. A failure is reported
/// once; the last facts stay.
void watch_desktop_windows(const framework::AppHandle& app, std::shared_ptr<WindowSnapshotCell> windows,
                           std::shared_ptr<NativeInputOverlay> overlay,
                           std::shared_ptr<platform::X11InputOverlayWindow> overlay_window);

}  // namespace nolu
