#include "lib/windows/window_event_routing.h"

#include "lib/windows/window_labels.h"

namespace nolu {

std::vector<WindowAction> route_window_event(std::string_view label, WindowEventKind kind,
                                             bool maintenance_active) {
  using enum WindowAction;
  std::vector<WindowAction> steps;
  const bool focus_change = kind == WindowEventKind::focus_gained || kind == WindowEventKind::focus_lost;

  if (label == kPanelWindow && (kind == WindowEventKind::close_requested ||
                                kind == WindowEventKind::destroyed || kind == WindowEventKind::focus_lost)) {
    steps.push_back(resume_hotkeys);
  }
  if (focus_change) steps.push_back(unminimize_if_minimized);
  if (kind == WindowEventKind::scale_factor_changed) steps.push_back(apply_webview_scale);

  if (label == kMainWindow) {
    switch (kind) {
      case WindowEventKind::close_requested:
        steps.insert(steps.end(), {prevent_close, emit_tray_quit});
        break;
      case WindowEventKind::focus_gained:
        steps.insert(steps.end(), {clear_panel_always_on_top_if_open, main_focus_hand_back});
        break;
      case WindowEventKind::page_load_started:
      case WindowEventKind::render_process_ended:
        steps.insert(steps.end(), {finish_monitor_switch_if_pending, release_main_pointer});
        break;
      default:
        break;
    }
    return steps;
  }

  if (kind != WindowEventKind::close_requested) return steps;
  if (label == kPanelWindow) {
    steps.insert(steps.end(), {prevent_close, close_panel_and_notify});
  } else if (label == kLoginWindow) {
    steps.insert(steps.end(), {prevent_close, hide_aux_window, emit_login_modal_closed});
  } else if (label == kToastWindow) {
    steps.insert(steps.end(), {prevent_close, hide_toast_overlay});
  } else if (label == kAboutWindow || label == kOssNoticeWindow) {
    steps.insert(steps.end(), {prevent_close, hide_aux_window});
  } else if (label == kUpdateWindow) {
    steps.insert(steps.end(),
                 {prevent_close, maintenance_active ? exit_maintenance_app : show_and_focus_update});
  }
  return steps;
}

}  // namespace nolu
