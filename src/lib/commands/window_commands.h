#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "framework/result.h"
#include "lib/commands/command_dispatcher.h"
#include "lib/commands/payload_records.h"
#include "lib/input/passthrough_state.h"

// The window commands' handlers: each hands the call to its feature with the
// program's desk.
namespace nolu::window_commands {

Status apply_main_window_position(CommandContext& app, MainPassthroughState& state,
                                  const ApplyPositionPayload& payload);
Status set_main_skip_taskbar(CommandContext& app, MainPassthroughState& state, bool skip);
Status set_main_window_content_bounds(CommandContext& app, MainPassthroughState& state,
                                      const SetMainContentBoundsPayload& payload);
Status set_main_window_monitor_bounds(CommandContext& app, MainPassthroughState& state,
                                      const SetMainMonitorBoundsPayload& payload);
void finish_main_window_monitor_switch(CommandContext& app, MainPassthroughState& state);
Status set_main_window_fullscreen_shell(CommandContext& app, MainPassthroughState& state);
Status sync_main_window_to_current_monitor(CommandContext& app, MainPassthroughState& state);

Result<nlohmann::ordered_json> get_main_taskbar_insets(CommandContext& app);
Result<nlohmann::ordered_json> get_main_desktop_safe_area(CommandContext& app);
nlohmann::ordered_json get_taskbar_insets_at_point(CommandContext& app, const ScreenPointPayload& point);

Status open_about_window(CommandContext& app);
Status open_oss_notice_window(CommandContext& app);
Status close_login_window(CommandContext& app);
Status close_about_window(CommandContext& app);
Status close_oss_notice_window(CommandContext& app);
void sync_aux_windows_to_main_monitor(CommandContext& app);

Status open_panel_window(CommandContext& app, MainPassthroughState& state,
                         const OpenPanelWindowPayload& payload);
Status close_panel_window(CommandContext& app, MainPassthroughState& state);
bool is_panel_window_open(CommandContext& app);
Status set_panel_window_collapsed(CommandContext& app, const SetPanelCollapsedPayload& payload);
void raise_panel_window_above_pets(CommandContext& app);

Status open_login_window(CommandContext& app, const std::optional<std::string>& intent,
                         const std::optional<bool>& compact);
Status resize_login_window_to_content(CommandContext& app, const ResizeLoginWindowPayload& payload);
Status show_toast_overlay(CommandContext& app);
void hide_toast_overlay(CommandContext& app);

}  // namespace nolu::window_commands
