#pragma once

#include <string>

#include "base/result.h"
#include "lib/commands/payload_records.h"
#include "lib/input/passthrough_state.h"
#include "lib/windows/desk.h"

// The pet window `main`: corner placement, content and monitor bounds, the
// two-step monitor switch, always-on-top and the focus hand-back. Every move
// or resize ends with resync_after_main_move, because the pet window's
// click-through depends on where it is.
namespace nolu {

/// True from a successful set_main_window_monitor_bounds until its finish.
bool main_monitor_switch_in_progress();

/// Forces the next click-through apply to send its decision, keeps the pet
/// window unfocusable and the panel out of the always-on-top band.
void resync_after_main_move(Desk& desk, MainPassthroughState& passthrough);
/// Errors are ignored.
void make_main_unfocusable(Desk& desk);
/// Puts the window back on top of every window (always-on-top, then restacked).
void reassert_topmost(Desk& desk, const std::string& label);
void repaint_main_window(Desk& desk);
/// Restores and shows the window only when it is minimized; errors are ignored.
void unminimize_and_show(Desk& desk, const std::string& label);
/// Hands the focus back to the window that had it before the pet window
/// took it and reports what happened as one line of text.
std::string restore_foreground_window(Desk& desk);

Status apply_main_window_position(Desk& desk, MainPassthroughState& passthrough,
                                  const ApplyPositionPayload& payload);
Status set_main_skip_taskbar(Desk& desk, MainPassthroughState& passthrough, bool skip);
Status set_main_window_content_bounds(Desk& desk, MainPassthroughState& passthrough,
                                      const SetMainContentBoundsPayload& payload);
Status set_main_window_monitor_bounds(Desk& desk, MainPassthroughState& passthrough,
                                      const SetMainMonitorBoundsPayload& payload);
/// Always succeeds, whether or not a switch is under way.
void finish_main_window_monitor_switch(Desk& desk, MainPassthroughState& passthrough);
/// A pet page that reloads or loses its render process mid-switch can no
/// longer finish it: the switch is finished for it, so that the pet stays
/// clickable and later switches are not refused.
void finish_monitor_switch_if_pending(Desk& desk, MainPassthroughState& passthrough);
Status set_main_window_fullscreen_shell(Desk& desk, MainPassthroughState& passthrough);
Status sync_main_window_to_current_monitor(Desk& desk, MainPassthroughState& passthrough);

}  // namespace nolu
