#pragma once

#include "framework/app_handle.h"

namespace nolu {

/// Registers the dock menu's services (DockMenuHost) on the framework.
void register_dock_menu_host(const framework::AppHandle& app);

/// A press from the input hook while the dock menu is open (main thread,
/// also inside the popup's own loop); `force` closes it even on the menu.
void cancel_dock_menu_from_hook(const framework::AppHandle& app, bool force);

}  // namespace nolu
