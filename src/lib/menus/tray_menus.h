#pragma once

#include <string>

#include "base/result.h"
#include "framework/app_handle.h"

// The tray icon "main-tray" with its menu and the pet's context ("dock")
// menu on the framework. Both menus are rebuilt whole from NativeMenuState;
// a choice becomes an event for the pages.
namespace nolu {

inline constexpr char kTrayIconId[] = "main-tray";
inline constexpr char kMissingAppIconError[] = "缺少应用图标，无法创建系统托盘";

/// Registers NativeMenuState with the default texts and the menus' services
/// for their commands.
void register_native_menu_record(const framework::AppHandle& app);

/// Creates the tray icon with the application's icon and the full tray menu
/// (the stored texts, pet shown, 100 %, 100 %, passthrough and game mode
/// off); the error (which stops the start) when there is no icon or it
/// cannot be built. A desktop without a tray host is not an error.
Status install_startup_tray(const framework::AppHandle& app);

/// Builds the first dock menu with the same texts and values and registers
/// DockMenuState with it (a record already registered stays).
void install_dock_menu(const framework::AppHandle& app);

/// Rebuilds the tray menu, the tooltip and the dock menu from NativeMenuState
/// (reduced to quit while an update is forced); any thread.
void refresh_tray_icon(const framework::AppHandle& app);

/// The tray menu's choices (the application's menu-event listener).
void on_tray_menu_event(const framework::AppHandle& app, const std::string& id);

/// The dock menu's choices, handed over by the popup.
void on_dock_menu_command(const framework::AppHandle& app, const std::string& id);

}  // namespace nolu
