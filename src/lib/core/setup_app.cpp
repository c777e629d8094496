#include "lib/core/setup_app.h"

#include <cstdlib>
#include <string>

#include "custom_hotkeys/custom_hotkeys.h"
#include "custom_hotkeys/keyboard_hook.h"
#include "framework/plugins/plugins.h"
#include "gamepad_input/gamepad_observer.h"
#include "lib/core/input_window_wiring.h"
#include "lib/core/managed_flags.h"
#include "lib/core/native_report.h"
#include "lib/core/network_status_qt.h"
#include "lib/core/shared_records.h"
#include "lib/input/foreground_watch_qt.h"
#include "lib/input/input_hook.h"
#include "lib/input/input_hook_host.h"
#include "lib/input/passthrough_state.h"
#include "lib/menus/tray_menus.h"
#include "lib/update/update_window_qt.h"
#include "lib/windows/app_desk.h"
#include "lib/windows/aux_windows.h"
#include "lib/windows/login_toast_windows.h"
#include "lib/windows/main_window_tracker_qt.h"
#include "lib/windows/maintenance_notice_qt.h"
#include "lib/windows/webview_scale.h"
#include "lib/windows/window_labels.h"
#include "platform/x11/x11_input_source.h"

namespace nolu {

namespace {

// The same end as a broken generated context, at once: nothing of the set-up is unwound.
[[noreturn]] void fatal_stop(const std::string& message) { std::_Exit(report_fatal_stop(message)); }

void prepare_main_window(const framework::AppHandle& app) {
  auto main = app.window(std::string(kMainWindow));
  if (!main) return;
  (void)main->set_focusable(false);
  (void)main->set_skip_taskbar(false);
  // The pet stays on the desktop whichever workspace is shown.
  (void)main->set_visible_on_all_workspaces(true);
  if (Status scaled = init_webview_scale(*main); !scaled)
    report_native_problem("[webview-scale] main: initialize failed: " + scaled.error());
  (void)main->set_minimizable(false);
}

void disable_minimize_all_windows(const framework::AppHandle& app) {
  for (const std::string& label : app.window_labels()) {
    if (auto window = app.window(label)) (void)window->set_minimizable(false);
  }
}

}  // namespace

Status setup_app(const framework::AppHandle& app, CompanionRuntime& runtime) {
  if (auto main = app.window(std::string(kMainWindow))) {
    if (auto id = main->native_window_id(); !id) return fail(id.error());
  }

  start_network_status_watch(app);

  auto passthrough = app.state<MainPassthroughState>();
  if (!passthrough) fatal_stop("state MainPassthroughState is not managed before set-up");

  prepare_native_input_overlay(app);
  reset_cursor_override();

  app.manage(std::make_shared<ForceUpdateLock>());
  app.manage(std::make_shared<AppUpdateDetailState>());
  app.manage(std::make_shared<DeferredAppUpdateState>());
  app.manage(std::make_shared<MaintenanceActiveState>());
  app.manage(std::make_shared<MaintenanceNoticeState>());
  register_maintenance_notice_record(app);
  register_native_menu_record(app);
  register_update_flow_records(app);

  // The desktop's MIME tools can take seconds; the registration must not hold up the windows.
  app.spawn([app] {
    if (Status registered = framework::register_deep_link_schemes(app); !registered)
      report_native_problem("[deep-link] register_all failed: " + registered.error());
  });

  prepare_main_window(app);

  auto desk = std::make_shared<AppDesk>(app);
  if (precreate_hidden_windows(*desk)) warm_up_toast(desk);
  disable_minimize_all_windows(app);

  if (Status tray = install_startup_tray(app); !tray) return tray;
  install_dock_menu(app);

  if (Status hotkeys = start_custom_hotkeys(app); !hotkeys) fatal_stop(hotkeys.error());
  start_keyboard_hook(app);
  start_gamepad_observer(app);

  // The hook reads the pet window's geometry from a snapshot kept here, never from the window itself.
  auto windows = app.state<WindowSnapshotCell>();
  if (!windows) {
    windows = std::make_shared<WindowSnapshotCell>();
    app.manage(windows);
  }
  if (Status tracked = track_main_window(app, windows); !tracked)
    report_native_problem("[input] pet window not tracked: " + tracked.error());
  if (runtime.active_windows)
    watch_foreground_window(runtime.active_windows, windows);
  else
    report_native_problem("[input] foreground window not watched: " + runtime.active_windows_error);
  InputHookShared shared{passthrough, windows, std::make_shared<AppInputHookHost>(app)};
  if (Status started =
          start_input_hook_thread(platform::make_x11_input_source(), std::move(shared), runtime.input_hook);
      !started)
    fatal_stop("failed to spawn thread: " + started.error());
  return ok_status();
}

}  // namespace nolu
