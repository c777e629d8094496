#include "lib/commands/window_commands.h"

#include <algorithm>

#include "lib/windows/aux_windows.h"
#include "lib/windows/desktop_probe.h"
#include "lib/windows/login_toast_windows.h"
#include "lib/windows/panel_window.h"
#include "lib/windows/pet_window_placement.h"
#include "lib/windows/window_labels.h"

namespace nolu::window_commands {

Status apply_main_window_position(CommandContext& app, MainPassthroughState& state,
                                  const ApplyPositionPayload& payload) {
  return nolu::apply_main_window_position(app.desk(), state, payload);
}

Status set_main_skip_taskbar(CommandContext& app, MainPassthroughState& state, bool skip) {
  return nolu::set_main_skip_taskbar(app.desk(), state, skip);
}

Status set_main_window_content_bounds(CommandContext& app, MainPassthroughState& state,
                                      const SetMainContentBoundsPayload& payload) {
  return nolu::set_main_window_content_bounds(app.desk(), state, payload);
}

Status set_main_window_monitor_bounds(CommandContext& app, MainPassthroughState& state,
                                      const SetMainMonitorBoundsPayload& payload) {
  return nolu::set_main_window_monitor_bounds(app.desk(), state, payload);
}

void finish_main_window_monitor_switch(CommandContext& app, MainPassthroughState& state) {
  nolu::finish_main_window_monitor_switch(app.desk(), state);
}

Status set_main_window_fullscreen_shell(CommandContext& app, MainPassthroughState& state) {
  return nolu::set_main_window_fullscreen_shell(app.desk(), state);
}

Status sync_main_window_to_current_monitor(CommandContext& app, MainPassthroughState& state) {
  return nolu::sync_main_window_to_current_monitor(app.desk(), state);
}

Result<nlohmann::ordered_json> get_main_taskbar_insets(CommandContext& app) {
  return nolu::get_main_taskbar_insets(app.desk());
}

Result<nlohmann::ordered_json> get_main_desktop_safe_area(CommandContext& app) {
  return nolu::get_main_desktop_safe_area(app.desk(), fullscreen_probe_state());
}

nlohmann::ordered_json get_taskbar_insets_at_point(CommandContext& app, const ScreenPointPayload& point) {
  TaskbarInsets insets;
  if (auto areas = app.monitor_nearest_point(point.x, point.y)) {
    // Physical pixels of that monitor, without any scaling.
    const PixelRect& m = areas->monitor;
    const PixelRect& w = areas->work;
    insets = work_area_insets({m.left, m.top, m.right - m.left, m.bottom - m.top},
                              {w.left, w.top, w.right - w.left, w.bottom - w.top}, 1.0);
  }
  return insets_json(insets);
}

Status open_about_window(CommandContext& app) { return nolu::open_about_window(app.desk()); }
Status open_oss_notice_window(CommandContext& app) { return nolu::open_oss_notice_window(app.desk()); }
Status close_login_window(CommandContext& app) {
  return close_aux_window(app.desk(), std::string(kLoginWindow));
}
Status close_about_window(CommandContext& app) {
  return close_aux_window(app.desk(), std::string(kAboutWindow));
}
Status close_oss_notice_window(CommandContext& app) {
  return close_aux_window(app.desk(), std::string(kOssNoticeWindow));
}
void sync_aux_windows_to_main_monitor(CommandContext& app) {
  nolu::sync_aux_windows_to_main_monitor(app.desk());
}

Status open_panel_window(CommandContext& app, MainPassthroughState& state,
                         const OpenPanelWindowPayload& payload) {
  return nolu::open_panel_window(app.desk(), state, payload);
}
Status close_panel_window(CommandContext& app, MainPassthroughState& state) {
  return nolu::close_panel_window(app.desk(), state);
}
bool is_panel_window_open(CommandContext& app) { return nolu::is_panel_window_open(app.desk()); }
Status set_panel_window_collapsed(CommandContext& app, const SetPanelCollapsedPayload& payload) {
  return nolu::set_panel_window_collapsed(app.desk(), payload);
}
void raise_panel_window_above_pets(CommandContext& app) { clear_panel_always_on_top(app.desk()); }

Status open_login_window(CommandContext& app, const std::optional<std::string>& intent,
                         const std::optional<bool>& compact) {
  return nolu::open_login_window(app.desk(), intent, compact);
}
Status resize_login_window_to_content(CommandContext& app, const ResizeLoginWindowPayload& payload) {
  return nolu::resize_login_window_to_content(app.desk(), payload);
}
Status show_toast_overlay(CommandContext& app) { return show_toast_window(app.desk()); }
void hide_toast_overlay(CommandContext& app) { nolu::hide_toast_overlay(app.desk()); }

}  // namespace nolu::window_commands
