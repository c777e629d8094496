#pragma once

#include <string>

#include "framework/application.h"
#include "framework/result.h"

// The tray icon "main-tray" as start-up installs it. Until the full tray and
// dock menus land, its menu holds the quit entry alone, which is also the
// menu the full version shows while an update is forced.
namespace nolu {

inline constexpr char kTrayIconId[] = "main-tray";
inline constexpr char kMissingAppIconError[] = "缺少应用图标，无法创建系统托盘";

/// Creates the tray icon with the application's icon; the error (which stops
/// the start) when there is no icon or the icon cannot be built. A desktop
/// without a tray host is not an error.
Status install_startup_tray(const framework::AppHandle& app);

/// The tray menu's choices: quit asks the pet page to quit, or ends the
/// program when there is no pet window.
void on_tray_menu_event(const framework::AppHandle& app, const std::string& id);

}  // namespace nolu
