#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "lib/commands/command_dispatcher.h"
#include "lib/commands/payload_records.h"
#include "lib/input/passthrough_state.h"

// The window commands' handlers: each hands the call to its feature with the
// program's desk.
namespace nolu::window_commands {

Status apply_main_window_position(WindowContext& windows, MainPassthroughState& state,
                                  const ApplyPositionPayload& payload);
Status set_main_skip_taskbar(WindowContext& windows, MainPassthroughState& state, bool skip);
Status set_main_window_frame(WindowContext& windows, const std::optional<MainWindowFramePayload>& frame);
Status set_main_window_content_bounds(WindowContext& windows, MainPassthroughState& state,
                                      const SetMainContentBoundsPayload& payload);
Status set_main_window_monitor_bounds(WindowContext& windows, MainPassthroughState& state,
                                      const SetMainMonitorBoundsPayload& payload);
void finish_main_window_monitor_switch(WindowContext& windows, MainPassthroughState& state);
Status set_main_window_fullscreen_shell(WindowContext& windows, MainPassthroughState& state);
Status sync_main_window_to_current_monitor(WindowContext& windows, MainPassthroughState& state);

Result<nlohmann::ordered_json> get_main_taskbar_insets(WindowContext& windows);
Result<nlohmann::ordered_json> get_main_desktop_safe_area(WindowContext& windows);
nlohmann::ordered_json get_taskbar_insets_at_point(WindowContext& windows, const ScreenPointPayload& point);

Status open_about_window(WindowContext& windows);
Status open_oss_notice_window(WindowContext& windows);
Status close_login_window(WindowContext& windows);
Status close_about_window(WindowContext& windows);
Status close_oss_notice_window(WindowContext& windows);
void sync_aux_windows_to_main_monitor(WindowContext& windows);

Status open_panel_window(WindowContext& windows, MainPassthroughState& state,
                         const OpenPanelWindowPayload& payload);
Status close_panel_window(WindowContext& windows, MainPassthroughState& state);
bool is_panel_window_open(WindowContext& windows);
Status set_panel_window_collapsed(WindowContext& windows, const SetPanelCollapsedPayload& payload);
void raise_panel_window_above_pets(WindowContext& windows);

Status open_login_window(WindowContext& windows, const std::optional<std::string>& intent,
                         const std::optional<bool>& compact);
Status resize_login_window_to_content(WindowContext& windows, const ResizeLoginWindowPayload& payload);
Status show_toast_overlay(WindowContext& windows);
void hide_toast_overlay(WindowContext& windows);
Status set_toast_overlay_drawn(WindowContext& windows, bool drawn);

}  // namespace nolu::window_commands
