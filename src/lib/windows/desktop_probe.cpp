#include "lib/windows/desktop_probe.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "lib/windows/aux_windows.h"
#include "lib/windows/window_errors.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

const std::string kMain(kMainWindow);

// Shell parts, menus, tooltips and overlays that never count as the application in front.
constexpr std::array<std::string_view, 9> kPassiveClasses = {"#32768",
                                                             "SysShadow",
                                                             "Shell_TrayWnd",
                                                             "Shell_SecondaryTrayWnd",
                                                             "tooltips_class32",
                                                             "Xaml_WindowedPopupClass",
                                                             "NotifyIconOverflowWindow",
                                                             "TopLevelWindowForOverflowXamlIsland",
                                                             "DesktopPlimInput"};

// How close (px) a taskbar must lie to a monitor side, and a window to each monitor edge.
constexpr int kTaskbarReach = 16;
constexpr int kEdgeTolerance = 8;

std::string hex(std::uint64_t value) {
  char text[19];
  std::snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string shown_option(const std::optional<bool>& value) {
  if (!value) return "None";
  return *value ? "Some(true)" : "Some(false)";
}

bool same_monitor(const framework::Monitor& a, const framework::Monitor& b) {
  return a.name == b.name && a.rect == b.rect;
}

ProbeVerdict verdict(bool fullscreen, std::optional<bool> application, const char* reason) {
  return {fullscreen, application, reason};
}

// At least 98 % of the monitor covered (64-bit products, as the screen may be large).
bool covers_most_of(const framework::PhysicalRect& m, const framework::PhysicalRect& w) {
  const std::int64_t m_right = std::int64_t{m.x} + m.width, m_bottom = std::int64_t{m.y} + m.height;
  const std::int64_t w_right = std::int64_t{w.x} + w.width, w_bottom = std::int64_t{w.y} + w.height;
  const std::int64_t overlap = std::max<std::int64_t>(std::min(m_right, w_right) - std::max(m.x, w.x), 0) *
                               std::max<std::int64_t>(std::min(m_bottom, w_bottom) - std::max(m.y, w.y), 0);
  const std::int64_t area = std::int64_t{std::max(m.width, 1)} * std::max(m.height, 1);
  return overlap * 100 >= area * 98;
}

bool reaches_every_edge(const framework::PhysicalRect& m, const framework::PhysicalRect& w) {
  return w.x <= m.x + kEdgeTolerance && w.y <= m.y + kEdgeTolerance &&
         std::int64_t{w.x} + w.width >= std::int64_t{m.x} + m.width - kEdgeTolerance &&
         std::int64_t{w.y} + w.height >= std::int64_t{m.y} + m.height - kEdgeTolerance;
}

struct MainMonitorReading {
  TaskbarInsets insets = kFallbackInsets;
  std::optional<framework::Monitor> monitor;
  std::vector<framework::Monitor> monitors;
};

// The pet window's monitor, read once for the insets and the probe.
Result<MainMonitorReading> read_main_monitor(Desk& desk) {
  auto frame = desk.outer_rect(kMain);
  if (!frame) return Error{frame.error()};
  MainMonitorReading reading;
  reading.monitors = desk.monitors();
  reading.monitor = monitor_of_window(reading.monitors, frame.value());
  if (!reading.monitor || !(reading.monitor->scale > 0)) return reading;
  if (auto id = desk.native_id(kMain); !id) return Error{id.error()};
  reading.insets =
      work_area_insets(reading.monitor->rect, reading.monitor->work_area, reading.monitor->scale);
  return reading;
}

std::optional<std::string> main_auto_hide_edge(Desk& desk, const MainMonitorReading& reading) {
  const AutoHideTaskbars taskbars = desk.auto_hide_taskbars();
  if (!taskbars.auto_hide || !reading.monitor || !desk.native_id(kMain)) return std::nullopt;
  std::vector<framework::PhysicalRect> on_pet_monitor;
  for (const framework::PhysicalRect& taskbar : taskbars.windows) {
    auto monitor = monitor_of_window(reading.monitors, taskbar);
    if (monitor && same_monitor(*monitor, *reading.monitor)) on_pet_monitor.push_back(taskbar);
  }
  return auto_hide_edge(reading.monitor->rect, on_pet_monitor);
}

std::vector<std::uint64_t> app_window_ids(Desk& desk) {
  std::vector<std::uint64_t> ids;
  for (const std::string& label : desk.window_labels())
    if (auto id = desk.native_id(label)) ids.push_back(id.value());
  return ids;
}

}  // namespace

WindowKind classify_window_class(std::string_view class_name, bool root_is_desktop, bool passive_style) {
  if (root_is_desktop) return WindowKind::desktop;
  if (class_name == "#32769" || class_name == "Progman" || class_name == "WorkerW")
    return WindowKind::desktop;
  if (passive_style) return WindowKind::passive;
  if (std::find(kPassiveClasses.begin(), kPassiveClasses.end(), class_name) != kPassiveClasses.end())
    return WindowKind::passive;
  return WindowKind::application;
}

std::optional<ProbeVerdict> decide_foreground(const platform::ForegroundFacts& facts,
                                              const ProbeSurroundings& around) {
  if (facts.window == 0 || !facts.class_name || facts.class_name->empty()) return std::nullopt;
  auto own = [&](std::uint64_t window, std::uint32_t pid) {
    return window != 0 && ((pid != 0 && pid == around.own_pid) ||
                           std::find(around.app_windows.begin(), around.app_windows.end(), window) !=
                               around.app_windows.end());
  };
  // On X11 the active client is its own root window.
  if (own(facts.window, facts.pid) || own(facts.owner, facts.owner_pid))
    return verdict(false, std::nullopt, "app_window_or_webview");
  if (facts.pid == 0) return verdict(false, std::nullopt, "process_unavailable");
  switch (classify_window_class(*facts.class_name, facts.desktop, facts.passive)) {
    case WindowKind::desktop:
      return verdict(false, false, "desktop");
    case WindowKind::passive:
      return verdict(false, std::nullopt, "menu_or_passive_overlay");
    case WindowKind::application:
      break;
  }
  if (facts.hidden) return verdict(false, false, "hidden_or_minimized");
  std::optional<framework::Monitor> monitor;
  if (facts.bounds) {
    monitor = monitor_of_window(around.monitors, *facts.bounds);
  } else if (const framework::Monitor* primary = framework::primary_monitor(around.monitors)) {
    monitor = *primary;
  }
  if (!monitor) return verdict(false, std::nullopt, "monitor_unavailable");
  if (facts.chrome) return verdict(false, false, "standard_window_chrome");
  if (!facts.bounds) return verdict(false, std::nullopt, "bounds_unavailable");
  if (monitor->rect.width <= 0 || monitor->rect.height <= 0)
    return verdict(false, std::nullopt, "monitor_bounds_unavailable");
  if (!covers_most_of(monitor->rect, *facts.bounds)) return verdict(false, false, "application_windowed");
  if (!reaches_every_edge(monitor->rect, *facts.bounds)) return verdict(false, false, "application_windowed");
  const bool on_pet_monitor = around.pet_monitor && same_monitor(*monitor, *around.pet_monitor);
  return verdict(on_pet_monitor, true, "application_covers_monitor");
}

std::string probe_details(const platform::ForegroundFacts& facts, const ProbeVerdict& verdict) {
  // X11 windows have no style words: those fields stay 0.
  return "fullscreen=" + shown_option(verdict.application_fullscreen) + " reason=" + verdict.reason +
         " hwnd=0x" + hex(facts.window) + " class=" + facts.class_name.value_or("") +
         " pid=" + std::to_string(facts.pid) + " root=0x" + hex(facts.window) +
         " root_pid=" + std::to_string(facts.pid) + " owner=0x" + hex(facts.owner) +
         " owner_pid=" + std::to_string(facts.owner_pid) + " style=0x0 exstyle=0x0 root_exstyle=0x0";
}

ProbeLogState& fullscreen_probe_state() {
  static ProbeLogState state;
  return state;
}

void log_fullscreen_probe(Desk& desk, ProbeLogState& state, const std::string& details) {
  {
    std::lock_guard lock(state.mutex);
    if (state.last_details == details) return;
    state.last_details = details;
  }
  desk.write_log(LogLevel::info, "app", "[DESKTOP] event=fullscreen_probe " + details);
}

std::optional<std::string> auto_hide_edge(const framework::PhysicalRect& m,
                                          const std::vector<framework::PhysicalRect>& taskbars) {
  for (const framework::PhysicalRect& t : taskbars) {
    // Distances of each side of the taskbar from the same side of the monitor: left, top, right, bottom.
    const std::array<std::int64_t, 4> distance = {
        std::llabs(std::int64_t{t.x} - m.x), std::llabs(std::int64_t{t.y} - m.y),
        std::llabs((std::int64_t{t.x} + t.width) - (std::int64_t{m.x} + m.width)),
        std::llabs((std::int64_t{t.y} + t.height) - (std::int64_t{m.y} + m.height))};
    if (*std::min_element(distance.begin(), distance.end()) > kTaskbarReach) continue;
    // A taskbar spans its whole side, so it is near three sides at once: it is
    // docked at the near side whose opposite side is far away.
    constexpr std::array<const char*, 4> kSides = {"left", "top", "right", "bottom"};
    for (std::size_t side = 0; side < 4; ++side) {
      if (distance[side] <= kTaskbarReach && distance[(side + 2) % 4] > kTaskbarReach) return kSides[side];
    }
  }
  return std::nullopt;
}

Result<TaskbarInsets> taskbar_insets_of_main(Desk& desk) {
  auto reading = read_main_monitor(desk);
  if (!reading) return Error{reading.error()};
  return reading.value().insets;
}

Result<nlohmann::ordered_json> get_main_taskbar_insets(Desk& desk) {
  if (!desk.has_window(kMain)) return fail(kMainWindowMissing);
  auto insets = taskbar_insets_of_main(desk);
  if (!insets) return Error{insets.error()};
  return insets_json(insets.value());
}

Result<nlohmann::ordered_json> get_main_desktop_safe_area(Desk& desk, ProbeLogState& probe) {
  if (!desk.has_window(kMain)) return fail(kMainWindowMissing);
  auto reading = read_main_monitor(desk);
  if (!reading) return Error{reading.error()};
  const std::optional<std::string> edge = main_auto_hide_edge(desk, reading.value());

  if (auto id = desk.native_id(kMain); !id) return Error{id.error()};
  const platform::ForegroundFacts facts = desk.foreground();
  const ProbeSurroundings around{desk.own_pid(), app_window_ids(desk), reading.value().monitors,
                                 reading.value().monitor};
  const std::optional<ProbeVerdict> decided = decide_foreground(facts, around);
  if (decided) log_fullscreen_probe(desk, probe, probe_details(facts, *decided));
  const bool fullscreen = decided && decided->fullscreen;

  nlohmann::ordered_json area = nlohmann::ordered_json::object();
  area["insets"] = insets_json(edge || fullscreen ? TaskbarInsets{} : reading.value().insets);
  area["autoHideEdge"] = edge ? nlohmann::ordered_json(*edge) : nlohmann::ordered_json(nullptr);
  area["foregroundFullscreen"] = fullscreen;
  area["foregroundApplicationFullscreen"] = decided && decided->application_fullscreen
                                                ? nlohmann::ordered_json(*decided->application_fullscreen)
                                                : nlohmann::ordered_json(nullptr);
  return area;
}

}  // namespace nolu
