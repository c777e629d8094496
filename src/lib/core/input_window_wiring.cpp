#include "lib/core/input_window_wiring.h"

#include <memory>

#include "lib/core/native_report.h"
#include "lib/input/cursor_override.h"
#include "lib/input/main_passthrough.h"
#include "lib/input/pointer_passthrough_qt.h"
#include "lib/menus/dock_popup_qt.h"
#include "lib/windows/app_desk.h"
#include "lib/windows/pet_window_placement.h"
#include "platform/x11/x11_system_cursors.h"

namespace nolu {

void reset_cursor_override() {
  static const bool installed = [] {
    auto cursors = platform::open_x11_system_cursors();
    if (!cursors) {
      report_native_problem("[overlay-cursor] system cursors unavailable: " + cursors.error());
      return false;
    }
    install_system_cursors(std::move(cursors).value());
    return true;
  }();
  (void)installed;
  reset_cursor_override(system_cursor_override());
}
void prepare_native_input_overlay(const framework::AppHandle& app) {
  auto windows = std::make_shared<WindowSnapshotCell>();
  if (!app.manage(windows)) windows = app.state<WindowSnapshotCell>();
  install_pointer_passthrough(app, windows);
}

void run_hook_window_work(const framework::AppHandle& app, const WindowWork& work) {
  if (work.kind == WindowWork::Kind::cancel_dock_menu_on_press)
    cancel_dock_menu_from_hook(app, work.force);
  else
    run_passthrough_window_work(app, work);
}

void apply_main_passthrough(const framework::AppHandle& app) {
  auto driver = app.state<MainPassthroughDriver>();
  auto state = app.state<MainPassthroughState>();
  if (driver && state) apply_main_passthrough(*driver, *state);
}
void restore_foreground_window(const framework::AppHandle& app) {
  AppDesk desk(app);
  // The first hit-region set drops the hand-back's text; only a focus gain of the pet reports it.
  (void)restore_foreground_window(desk);
}

}  // namespace nolu
