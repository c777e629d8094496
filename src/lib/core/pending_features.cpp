#include "lib/core/pending_features.h"

namespace nolu {

void reset_cursor_override() {}
void prepare_native_input_overlay(const framework::AppHandle&) {}
void register_native_menu_record(const framework::AppHandle&) {}
void install_dock_menu(const framework::AppHandle&) {}
void start_custom_hotkeys(const framework::AppHandle&) {}
void start_keyboard_hook(const framework::AppHandle&) {}
void start_gamepad_observer(const framework::AppHandle&) {}

bool hotkeys_suspended() { return false; }
void run_hook_window_work(const framework::AppHandle&, const WindowWork&) {}

void resume_hotkeys(const framework::AppHandle&) {}
void exit_maintenance_app(const framework::AppHandle&) {}

void apply_main_passthrough(const framework::AppHandle&) {}
void suspend_native_input_overlay(const framework::AppHandle&, bool) {}

}  // namespace nolu
