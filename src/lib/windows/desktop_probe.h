#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "framework/monitor_model.h"
#include "lib/windows/desk.h"
#include "lib/windows/placement_geometry.h"

// What the pet page asks of the desktop every 1.5 seconds: the taskbar insets
// of the pet window's monitor, the edge of an auto-hiding taskbar, and whether
// the window in front covers a whole monitor (logged whenever that changes).
namespace nolu {

enum class WindowKind { desktop, passive, application };

/// A window's kind from its class name: whether its root is the desktop and
/// whether its style keeps it from being activated come first.
WindowKind classify_window_class(std::string_view class_name, bool root_is_desktop, bool passive_style);

/// The foreground probe's answer and why.
struct ProbeVerdict {
  bool fullscreen = false;                     // covers the pet window's monitor
  std::optional<bool> application_fullscreen;  // covers its own monitor; none: cannot tell
  std::string reason;
  bool operator==(const ProbeVerdict&) const = default;
};

/// What the probe knows besides the active window's facts.
struct ProbeSurroundings {
  std::uint32_t own_pid = 0;
  std::vector<std::uint64_t> app_windows;  // the program's own windows
  std::vector<framework::Monitor> monitors;
  std::optional<framework::Monitor> pet_monitor;
};

/// The rules in order; none when there is no active window or its class
/// cannot be read (nothing to log then).
std::optional<ProbeVerdict> decide_foreground(const platform::ForegroundFacts& facts,
                                              const ProbeSurroundings& around);

/// The details of one probe line: "fullscreen=Some(true) reason=... hwnd=0x...".
std::string probe_details(const platform::ForegroundFacts& facts, const ProbeVerdict& verdict);

/// The details of the probe line last written.
struct ProbeLogState {
  std::mutex mutex;
  std::optional<std::string> last_details;
};
/// The program's one probe state.
ProbeLogState& fullscreen_probe_state();

/// Writes "[DESKTOP] event=fullscreen_probe <details>" at level info, target
/// "app", unless the details equal the ones written last.
void log_fullscreen_probe(Desk& desk, ProbeLogState& state, const std::string& details);

/// The side of the monitor `monitor` at which the first of `taskbars` within
/// 16 px of it is docked: the side within 16 px whose opposite side lies
/// further than 16 px from the monitor's. Taskbars too far away are passed over.
std::optional<std::string> auto_hide_edge(const framework::PhysicalRect& monitor,
                                          const std::vector<framework::PhysicalRect>& taskbars);

/// The pet window's taskbar insets in its logical pixels (the fallback 48 px at
/// the bottom when its monitor cannot be read).
Result<TaskbarInsets> taskbar_insets_of_main(Desk& desk);
Result<nlohmann::ordered_json> get_main_taskbar_insets(Desk& desk);
/// {insets, autoHideEdge, foregroundFullscreen, foregroundApplicationFullscreen}.
Result<nlohmann::ordered_json> get_main_desktop_safe_area(Desk& desk, ProbeLogState& probe);

}  // namespace nolu
