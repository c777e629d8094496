#include "lib/windows/window_events.h"

#include <optional>

#include "custom_hotkeys/custom_hotkeys.h"
#include "lib/core/input_window_wiring.h"
#include "lib/core/managed_flags.h"
#include "lib/core/native_report.h"
#include "lib/input/passthrough_state.h"
#include "lib/input/pointer_passthrough_qt.h"
#include "lib/windows/app_desk.h"
#include "lib/windows/aux_windows.h"
#include "lib/windows/login_toast_windows.h"
#include "lib/windows/maintenance_notice_qt.h"
#include "lib/windows/panel_window.h"
#include "lib/windows/pet_window_placement.h"
#include "lib/windows/webview_scale.h"
#include "lib/windows/window_event_routing.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

using Kind = framework::WindowEvent::Kind;

WindowEventKind routed_kind(const framework::WindowEvent& event) {
  switch (event.kind) {
    case Kind::CloseRequested:
      return WindowEventKind::close_requested;
    case Kind::Destroyed:
      return WindowEventKind::destroyed;
    case Kind::Focused:
      return event.focused ? WindowEventKind::focus_gained : WindowEventKind::focus_lost;
    case Kind::ScaleFactorChanged:
      return WindowEventKind::scale_factor_changed;
    case Kind::PageLoadStarted:
      return WindowEventKind::page_load_started;
    case Kind::RenderProcessEnded:
      return WindowEventKind::render_process_ended;
  }
  return WindowEventKind::destroyed;
}

bool maintenance_active(const framework::AppHandle& app) {
  auto state = app.state<MaintenanceActiveState>();
  return state && state->active.load();
}

// The pet window's focus: the focus goes back where it was, the result is
// reported to the pages, and the pet window is painted again.
void hand_focus_back(const framework::AppHandle& app, Desk& desk) {
  if (!desk.has_window(std::string(kMainWindow))) return;
  (void)app.emit_event("dock-context-menu-debug", restore_foreground_window(desk));
  repaint_main_window(desk);
}

void carry_out(const framework::AppHandle& app, framework::WindowEvent& event, WindowAction action) {
  const std::string& label = event.label;
  AppDesk desk(app);
  switch (action) {
    case WindowAction::resume_hotkeys:
      resume_hotkeys(app);
      break;
    case WindowAction::unminimize_if_minimized:
      unminimize_and_show(desk, label);
      break;
    case WindowAction::apply_webview_scale:
      if (auto window = app.window(label)) {
        if (Status applied = apply_webview_scale(*window, event.scale_factor); !applied)
          report_native_problem("[webview-scale] " + label +
                                ": update scale factor failed: " + applied.error());
      }
      break;
    case WindowAction::prevent_close:
      event.prevent_close();
      break;
    case WindowAction::emit_tray_quit:
      (void)app.emit_event("tray-quit", nullptr);
      break;
    case WindowAction::clear_panel_always_on_top_if_open:
      if (is_panel_window_open(desk)) clear_panel_always_on_top(desk);
      break;
    case WindowAction::main_focus_hand_back:
      hand_focus_back(app, desk);
      break;
    case WindowAction::close_panel_and_notify:
      if (auto passthrough = app.state<MainPassthroughState>()) close_panel_and_notify(desk, *passthrough);
      break;
    case WindowAction::hide_aux_window:
      (void)close_aux_window(desk, label);
      break;
    case WindowAction::emit_login_modal_closed:
      (void)app.emit_event("login-modal-closed", nullptr);
      break;
    case WindowAction::hide_toast_overlay:
      hide_toast_overlay(desk);
      break;
    case WindowAction::exit_maintenance_app:
      exit_maintenance_app(app);
      break;
    case WindowAction::show_and_focus_update:
      if (auto update = app.window(std::string(kUpdateWindow))) {
        (void)update->show();
        (void)update->set_focus_for_user();
      }
      break;
    case WindowAction::finish_monitor_switch_if_pending:
      if (auto passthrough = app.state<MainPassthroughState>())
        finish_monitor_switch_if_pending(desk, *passthrough);
      break;
    case WindowAction::release_main_pointer:
      release_main_pointer_after_page_death(app);
      break;
  }
}

}  // namespace

void on_window_event(const framework::AppHandle& app, framework::WindowEvent& event) {
  for (WindowAction action : route_window_event(event.label, routed_kind(event), maintenance_active(app)))
    carry_out(app, event, action);
}

}  // namespace nolu
