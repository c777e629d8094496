#include "lib/core/pending_features.h"

#include "lib/menus/dock_popup_qt.h"

namespace nolu {

void reset_cursor_override() {}
void prepare_native_input_overlay(const framework::AppHandle&) {}
void start_custom_hotkeys(const framework::AppHandle&) {}
void start_keyboard_hook(const framework::AppHandle&) {}
void start_gamepad_observer(const framework::AppHandle&) {}

bool hotkeys_suspended() { return false; }
void run_hook_window_work(const framework::AppHandle& app, const WindowWork& work) {
  if (work.kind == WindowWork::Kind::cancel_dock_menu_on_press) cancel_dock_menu_from_hook(app, work.force);
}

Status show_update_window(const framework::AppHandle&, const AppUpdateAvailableDetail&) {
  return fail("the update window is not available yet");
}

void resume_hotkeys(const framework::AppHandle&) {}

void apply_main_passthrough(const framework::AppHandle&) {}
void suspend_native_input_overlay(const framework::AppHandle&, bool) {}

}  // namespace nolu
