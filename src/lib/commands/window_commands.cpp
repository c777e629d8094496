#include "lib/commands/window_commands.h"

#include <algorithm>

#include "lib/windows/aux_windows.h"
#include "lib/windows/desktop_probe.h"
#include "lib/windows/login_toast_windows.h"
#include "lib/windows/panel_window.h"
#include "lib/windows/pet_window_frame.h"
#include "lib/windows/pet_window_placement.h"
#include "lib/windows/window_labels.h"

namespace nolu::window_commands {

Status apply_main_window_position(WindowContext& windows, MainPassthroughState& state,
                                  const ApplyPositionPayload& payload) {
  return nolu::apply_main_window_position(windows.desk(), state, payload);
}

Status set_main_skip_taskbar(WindowContext& windows, MainPassthroughState& state, bool skip) {
  return nolu::set_main_skip_taskbar(windows.desk(), state, skip);
}

Status set_main_window_frame(WindowContext& windows, const std::optional<MainWindowFramePayload>& frame) {
  return nolu::set_main_window_frame(windows.desk(), frame);
}

Status set_main_window_content_bounds(WindowContext& windows, MainPassthroughState& state,
                                      const SetMainContentBoundsPayload& payload) {
  return nolu::set_main_window_content_bounds(windows.desk(), state, payload);
}

Status set_main_window_monitor_bounds(WindowContext& windows, MainPassthroughState& state,
                                      const SetMainMonitorBoundsPayload& payload) {
  return nolu::set_main_window_monitor_bounds(windows.desk(), state, payload);
}

void finish_main_window_monitor_switch(WindowContext& windows, MainPassthroughState& state) {
  nolu::finish_main_window_monitor_switch(windows.desk(), state);
}

Status set_main_window_fullscreen_shell(WindowContext& windows, MainPassthroughState& state) {
  return nolu::set_main_window_fullscreen_shell(windows.desk(), state);
}

Status sync_main_window_to_current_monitor(WindowContext& windows, MainPassthroughState& state) {
  return nolu::sync_main_window_to_current_monitor(windows.desk(), state);
}

Result<nlohmann::ordered_json> get_main_taskbar_insets(WindowContext& windows) {
  return nolu::get_main_taskbar_insets(windows.desk());
}

Result<nlohmann::ordered_json> get_main_desktop_safe_area(WindowContext& windows) {
  return nolu::get_main_desktop_safe_area(windows.desk(), fullscreen_probe_state());
}

nlohmann::ordered_json get_taskbar_insets_at_point(WindowContext& windows, const ScreenPointPayload& point) {
  TaskbarInsets insets;
  if (auto areas = windows.monitor_nearest_point(point.x, point.y)) {
    // Physical pixels of that monitor, without any scaling.
    const PixelRect& m = areas->monitor;
    const PixelRect& w = areas->work;
    insets = work_area_insets({m.left, m.top, m.right - m.left, m.bottom - m.top},
                              {w.left, w.top, w.right - w.left, w.bottom - w.top}, 1.0);
  }
  return insets_json(insets);
}

Status open_about_window(WindowContext& windows) { return nolu::open_about_window(windows.desk()); }
Status open_oss_notice_window(WindowContext& windows) { return nolu::open_oss_notice_window(windows.desk()); }
Status close_login_window(WindowContext& windows) {
  return close_aux_window(windows.desk(), std::string(kLoginWindow));
}
Status close_about_window(WindowContext& windows) {
  return close_aux_window(windows.desk(), std::string(kAboutWindow));
}
Status close_oss_notice_window(WindowContext& windows) {
  return close_aux_window(windows.desk(), std::string(kOssNoticeWindow));
}
void sync_aux_windows_to_main_monitor(WindowContext& windows) {
  nolu::sync_aux_windows_to_main_monitor(windows.desk());
}

Status open_panel_window(WindowContext& windows, MainPassthroughState& state,
                         const OpenPanelWindowPayload& payload) {
  return nolu::open_panel_window(windows.desk(), state, payload);
}
Status close_panel_window(WindowContext& windows, MainPassthroughState& state) {
  return nolu::close_panel_window(windows.desk(), state);
}
bool is_panel_window_open(WindowContext& windows) { return nolu::is_panel_window_open(windows.desk()); }
Status set_panel_window_collapsed(WindowContext& windows, const SetPanelCollapsedPayload& payload) {
  return nolu::set_panel_window_collapsed(windows.desk(), payload);
}
void raise_panel_window_above_pets(WindowContext& windows) { clear_panel_always_on_top(windows.desk()); }

Status open_login_window(WindowContext& windows, const std::optional<std::string>& intent,
                         const std::optional<bool>& compact) {
  return nolu::open_login_window(windows.desk(), intent, compact);
}
Status resize_login_window_to_content(WindowContext& windows, const ResizeLoginWindowPayload& payload) {
  return nolu::resize_login_window_to_content(windows.desk(), payload);
}
Status show_toast_overlay(WindowContext& windows) { return show_toast_window(windows.desk()); }
void hide_toast_overlay(WindowContext& windows) { nolu::hide_toast_overlay(windows.desk()); }
Status set_toast_overlay_drawn(WindowContext& windows, bool drawn) {
  return nolu::set_toast_overlay_drawn(windows.desk(), drawn);
}

}  // namespace nolu::window_commands
