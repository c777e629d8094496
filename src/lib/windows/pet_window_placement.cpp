#include "lib/windows/pet_window_placement.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "lib/input/foreground_window.h"
#include "lib/windows/aux_windows.h"
#include "lib/windows/panel_window.h"
#include "lib/windows/placement_geometry.h"
#include "lib/windows/window_errors.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

const std::string kMain(kMainWindow);

// MAIN_MONITOR_SWITCH_IN_PROGRESS: exchanged atomically so that two requests
// can never both start a switch.
std::atomic<bool> switch_in_progress{false};

std::string hex(std::uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

const char* flag(bool value) { return value ? "true" : "false"; }

int monitor_side(std::uint32_t value) {
  return static_cast<int>(std::min<std::uint32_t>(value, kLargestWindowSide));
}

Status move_main_to_monitor_bounds(Desk& desk, const SetMainMonitorBoundsPayload& bounds) {
  if (bounds.width == 0 || bounds.height == 0) return fail("invalid monitor bounds");
  if (!desk.has_window(kMain)) return fail(kMainWindowMissing);
  if (auto id = desk.native_id(kMain); !id) return Error{id.error()};
  if (Status moved = desk.set_position(kMain, {bounds.x, bounds.y}); !moved) return moved;
  return desk.set_size(kMain, {monitor_side(bounds.width), monitor_side(bounds.height)});
}

}  // namespace

bool main_monitor_switch_in_progress() { return switch_in_progress.load(); }

void make_main_unfocusable(Desk& desk) { (void)desk.set_focusable(kMain, false); }

void resync_after_main_move(Desk& desk, MainPassthroughState& passthrough) {
  {
    std::lock_guard lock(passthrough.mutex);
    passthrough.last_applied_ignore = LastAppliedIgnore::unknown;
  }
  make_main_unfocusable(desk);
  desk.apply_main_passthrough();
  clear_panel_always_on_top(desk);
}

void reassert_topmost(Desk& desk, const std::string& label) {
  (void)desk.set_always_on_top(label, true);
  (void)desk.raise(label);
}

void repaint_main_window(Desk& desk) {
  if (desk.native_id(kMain)) (void)desk.repaint(kMain);
}

void unminimize_and_show(Desk& desk, const std::string& label) {
  auto minimized = desk.is_minimized(label);
  if (!minimized || !minimized.value()) return;
  (void)desk.unminimize(label);
  (void)desk.show(label);
}

std::string restore_foreground_window(Desk& desk) {
  const std::uint64_t target = last_foreground_window();
  auto main_id = desk.native_id(kMain);
  if (!main_id) return "restore-main-hwnd unavailable";
  const platform::WindowPresence presence =
      target != 0 ? desk.window_presence(target) : platform::WindowPresence{};
  const bool valid = target != 0 && target != main_id.value() && presence.shown;
  const std::uint64_t before = desk.active_window();
  std::uint32_t target_process = 0;
  bool accepted = false;
  if (valid) {
    // X11 has no input queues to attach: the window manager is asked to
    // activate the window, and the process stands in for the thread.
    target_process = presence.pid;
    accepted = desk.request_activation(target);
  }
  const std::uint64_t after = desk.active_window();
  return "restore-focus target=0x" + hex(target) + " valid=" + flag(valid) + " before=0x" + hex(before) +
         " target-thread=" + std::to_string(target_process) + " attached=false accepted=" + flag(accepted) +
         " after=0x" + hex(after);
}

Status apply_main_window_position(Desk& desk, MainPassthroughState& passthrough,
                                  const ApplyPositionPayload& payload) {
  if (!desk.has_window(kMain)) return fail(kMainWindowMissing);
  if (Status on_top = desk.set_always_on_top(kMain, payload.always_on_top); !on_top) return on_top;
  if (payload.always_on_top) {
    reassert_topmost(desk, kMain);
    clear_panel_always_on_top(desk);
  }
  resync_after_main_move(desk, passthrough);
  if (!payload.apply_position) return ok_status();

  auto monitor = current_monitor(desk, kMain);
  if (!monitor) return Error{monitor.error()};
  if (!monitor.value()) return fail(kNoMonitor);
  auto inner = desk.inner_size(kMain);
  if (!inner) return Error{inner.error()};
  const std::optional<LogicalPoint> target =
      corner_position(*monitor.value(), inner.value(), payload.position);
  if (!target) return ok_status();
  if (Status moved = move_window(desk, kMain, *monitor.value(), *target); !moved) return moved;
  resync_after_main_move(desk, passthrough);
  return ok_status();
}

Status set_main_skip_taskbar(Desk& desk, MainPassthroughState& passthrough, bool skip) {
  if (!desk.has_window(kMain)) return fail(kMainWindowMissing);
  if (Status set = desk.set_skip_taskbar(kMain, skip); !set) return set;
  resync_after_main_move(desk, passthrough);
  return ok_status();
}

Status set_main_window_content_bounds(Desk& desk, MainPassthroughState& passthrough,
                                      const SetMainContentBoundsPayload& payload) {
  if (!desk.has_window(kMain)) return fail(kMainWindowMissing);
  // The page measures in the logical pixels of the pet window's monitor.
  const framework::Monitor monitor = monitor_for_window(desk, kMain);
  if (payload.x && payload.y) {
    if (Status moved = move_window(desk, kMain, monitor, {*payload.x, *payload.y}); !moved) return moved;
  }
  if (Status sized = size_window(desk, kMain, monitor, content_size(payload.width, payload.height)); !sized)
    return sized;
  if (!payload.skip_passthrough_refresh) resync_after_main_move(desk, passthrough);
  return ok_status();
}

Status set_main_window_monitor_bounds(Desk& desk, MainPassthroughState& passthrough,
                                      const SetMainMonitorBoundsPayload& payload) {
  if (switch_in_progress.exchange(true)) return fail("monitor switch already in progress");
  desk.suspend_native_input_overlay(true);
  if (Status moved = move_main_to_monitor_bounds(desk, payload); !moved) {
    desk.suspend_native_input_overlay(false);
    switch_in_progress.store(false);
    return moved;
  }
  resync_after_main_move(desk, passthrough);
  return ok_status();
}

void finish_main_window_monitor_switch(Desk& desk, MainPassthroughState& passthrough) {
  resync_after_main_move(desk, passthrough);
  desk.suspend_native_input_overlay(false);
  clear_panel_always_on_top(desk);
  switch_in_progress.store(false);
}

void finish_monitor_switch_if_pending(Desk& desk, MainPassthroughState& passthrough) {
  if (switch_in_progress.load()) finish_main_window_monitor_switch(desk, passthrough);
}

Status set_main_window_fullscreen_shell(Desk& desk, MainPassthroughState& passthrough) {
  if (!desk.has_window(kMain)) return fail(kMainWindowMissing);
  auto area = main_monitor_logical_rect(desk);
  if (!area) return Error{area.error()};
  const MonitorArea& a = area.value();
  if (Status moved = move_window(desk, kMain, a.monitor, {a.rect.x, a.rect.y}); !moved) return moved;
  if (Status sized = size_window(desk, kMain, a.monitor, {a.rect.width, a.rect.height}); !sized) return sized;
  resync_after_main_move(desk, passthrough);
  return ok_status();
}

Status sync_main_window_to_current_monitor(Desk& desk, MainPassthroughState& passthrough) {
  if (!desk.has_window(kMain)) return fail(kMainWindowMissing);
  resync_after_main_move(desk, passthrough);
  return ok_status();
}

}  // namespace nolu
