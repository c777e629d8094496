#include "lib/core/pending_features.h"

namespace nolu {

void reset_cursor_override() {}
void set_non_rude_hwnd(const framework::AppHandle&, const std::string&) {}
void install_taskbar_guard(const framework::AppHandle&) {}
void prepare_native_input_overlay(const framework::AppHandle&) {}
void register_native_menu_record(const framework::AppHandle&) {}
void warm_up_toast(const framework::AppHandle&) {}
void install_dock_menu(const framework::AppHandle&) {}

void run_hook_window_work(const framework::AppHandle&, const WindowWork&) {}

void clear_panel_always_on_top_if_open(const framework::AppHandle&) {}
void close_panel_and_notify(const framework::AppHandle&) {}
void main_focus_hand_back(const framework::AppHandle&) {}
void exit_maintenance_app(const framework::AppHandle&) {}
void finish_monitor_switch_if_pending(const framework::AppHandle&) {}

}  // namespace nolu
