#pragma once

#include <string_view>
#include <vector>

// What the companion does with each window event, as a pure decision: the
// event in, the steps to carry out out, in order.
namespace nolu {

enum class WindowEventKind {
  close_requested,
  destroyed,
  focus_gained,
  focus_lost,
  scale_factor_changed,
  page_load_started,
  render_process_ended,
};

enum class WindowAction {
  resume_hotkeys,                     // the panel went away: suspended hotkeys work again
  unminimize_if_minimized,            // the event's window
  apply_webview_scale,                // the event's window, at the event's scale factor
  prevent_close,                      // comes before the action that replaces the close
  emit_tray_quit,                     // the pet page decides how to quit
  clear_panel_always_on_top_if_open,  //
  main_focus_hand_back,               // give the focus back, report it, repaint the pet window
  close_panel_and_notify,             //
  hide_aux_window,                    // the event's window
  emit_login_modal_closed,            //
  hide_toast_overlay,                 // out of the always-on-top band; stays shown
  exit_maintenance_app,               //
  show_and_focus_update,              //
  finish_monitor_switch_if_pending,   // a page that went away cannot finish its switch
  release_main_pointer,               // nor keep taking the pointer: regions, overlay, cursor override
};

/// The steps for one event of the window `label`. A close request of a label
/// the companion does not own gets no steps, so the window closes.
std::vector<WindowAction> route_window_event(std::string_view label, WindowEventKind kind,
                                             bool maintenance_active);

}  // namespace nolu
