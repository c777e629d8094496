#pragma once

#include <string>

#include "framework/application.h"
#include "lib/input/input_events.h"

// Start-up and window-event steps whose features have not landed yet. Each is
// called where the feature belongs and does nothing until it lands; the
// feature replaces the body, not the call.
namespace nolu {

// ---- set-up ----
/// Gives the user back the system cursors and clears the override flags (cursor override).
void reset_cursor_override();
/// Marks a window for the taskbar activation guard (no X11 counterpart: stays a no-op).
void set_non_rude_hwnd(const framework::AppHandle& app, const std::string& label);
/// Installs the taskbar activation guard on the pet window (no X11 counterpart: stays a no-op).
void install_taskbar_guard(const framework::AppHandle& app);
/// Hands the application to the native input overlay and creates its state.
void prepare_native_input_overlay(const framework::AppHandle& app);
/// NativeMenuState with the default labels (menu sync).
void register_native_menu_record(const framework::AppHandle& app);
/// Shows the toast layer once at start (toast window).
void warm_up_toast(const framework::AppHandle& app);
/// Builds the dock menu, registers DockMenuState and attaches its handler to `main`.
void install_dock_menu(const framework::AppHandle& app);

// ---- input hook ----
/// Carries out the hook's window work on the main thread (passthrough, cursor override, dock menu).
void run_hook_window_work(const framework::AppHandle& app, const WindowWork& work);

// ---- window events ----
/// Turns the panel's always-on-top off while it is open (panel window).
void clear_panel_always_on_top_if_open(const framework::AppHandle& app);
/// Hides an open panel and announces it (panel window).
void close_panel_and_notify(const framework::AppHandle& app);
/// Gives the focus back to the window that had it, reports the result as
/// "dock-context-menu-debug" and repaints the pet window (pet window placement).
void main_focus_hand_back(const framework::AppHandle& app);
/// Ends the program from the maintenance notice (maintenance notice).
void exit_maintenance_app(const framework::AppHandle& app);
/// Finishes a monitor switch the pet page can no longer finish (pet window placement).
void finish_monitor_switch_if_pending(const framework::AppHandle& app);

}  // namespace nolu
