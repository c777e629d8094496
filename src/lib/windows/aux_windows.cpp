#include "lib/windows/aux_windows.h"

#include <cmath>
#include <functional>
#include <utility>

#include "lib/windows/login_toast_windows.h"
#include "lib/windows/panel_window.h"
#include "lib/windows/window_errors.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

const std::string kMain(kMainWindow);

// The pet window's current monitor, else the primary one; none when neither is known.
Result<std::optional<framework::Monitor>> pet_window_monitor(Desk& desk) {
  auto current = current_monitor(desk, kMain);
  if (!current) return Error{current.error()};
  if (current.value()) return current.value();
  const std::vector<framework::Monitor> monitors = desk.monitors();
  if (const framework::Monitor* primary = framework::primary_monitor(monitors))
    return std::optional(*primary);
  return std::optional<framework::Monitor>{};
}

// A dialog keeps its size when it is shown again; its inner size (logical) is
// read back through the scale of the monitor it is on.
LogicalSize logical_inner_size(Desk& desk, const std::string& label, LogicalSize fallback) {
  auto inner = desk.inner_size(label);
  if (!inner) return fallback;
  auto monitor = current_monitor(desk, label);
  const double scale = (monitor && monitor.value()) ? monitor.value()->scale : 1.0;
  return {inner.value().width / scale, inner.value().height / scale};
}

// Centred on the pet's monitor at its logical size: on a monitor of another
// scale that is another physical size, as opening the window gives it there.
void carry_shown_window(Desk& desk, const std::string& label, LogicalSize size,
                        std::optional<LogicalSize> minimum = std::nullopt) {
  auto centred = center_window_on_main_monitor(desk, size.width, size.height);
  if (!centred) return;
  const framework::Monitor& monitor = centred.value().monitor;
  if (minimum) (void)desk.set_min_size(label, physical_size(monitor, *minimum));
  (void)move_window(desk, label, monitor, centred.value().position);
  (void)size_window(desk, label, monitor, size);
}

// The forced update ends up above the program's other windows and focused, whichever appeared first.
void bring_update_to_front(Desk& desk) {
  const std::string update(kUpdateWindow);
  if (!desk.has_window(update)) return;
  auto visible = desk.is_visible(update);
  if (!visible || !visible.value()) return;
  (void)desk.raise(update);
  (void)desk.set_focus_for_user(update);
}

void stretch_over_main_monitor(Desk& desk, const std::string& label) {
  auto area = main_monitor_logical_rect(desk);
  if (!area) return;
  const MonitorArea& a = area.value();
  (void)move_window(desk, label, a.monitor, {a.rect.x, a.rect.y});
  (void)size_window(desk, label, a.monitor, {a.rect.width, a.rect.height});
}

}  // namespace

Result<std::optional<framework::Monitor>> current_monitor(Desk& desk, const std::string& label) {
  auto frame = desk.outer_rect(label);
  if (!frame) return Error{frame.error()};
  return monitor_of_window(desk.monitors(), frame.value());
}

framework::Monitor monitor_for_window(Desk& desk, const std::string& label) {
  if (auto current = current_monitor(desk, label); current && current.value()) return *current.value();
  const std::vector<framework::Monitor> monitors = desk.monitors();
  if (const framework::Monitor* primary = framework::primary_monitor(monitors)) return *primary;
  return framework::Monitor{};
}

Result<MonitorArea> main_monitor_logical_rect(Desk& desk) {
  std::optional<framework::Monitor> monitor;
  if (desk.has_window(kMain)) {
    auto found = pet_window_monitor(desk);
    if (!found) return Error{found.error()};
    monitor = found.value();
  }
  if (!monitor) {
    const std::vector<framework::Monitor> monitors = desk.monitors();
    if (const framework::Monitor* primary = framework::primary_monitor(monitors)) monitor = *primary;
  }
  if (!monitor) return fail(kNoMonitor);
  return MonitorArea{*monitor, monitor_logical_rect(*monitor)};
}

Result<MonitorPlacement> center_window_on_main_monitor(Desk& desk, double width, double height) {
  if (!desk.has_window(kMain)) return fail(kNoMonitor);
  auto monitor = pet_window_monitor(desk);
  if (!monitor) return Error{monitor.error()};
  if (!monitor.value()) return fail(kNoMonitor);
  return MonitorPlacement{*monitor.value(), centered_on_monitor(*monitor.value(), width, height)};
}

Status move_window(Desk& desk, const std::string& label, const framework::Monitor& monitor,
                   LogicalPoint position) {
  return desk.set_position(label, physical_point(monitor, position));
}

Status size_window(Desk& desk, const std::string& label, const framework::Monitor& monitor,
                   LogicalSize size) {
  return desk.set_size(label, physical_size(monitor, size));
}

void init_scale_or_report(Desk& desk, const std::string& label) {
  if (Status scaled = desk.init_webview_scale(label); !scaled)
    desk.report_problem("[webview-scale] " + label + ": initialize failed: " + scaled.error());
}

Status build_aux_window(Desk& desk, const std::string& label, const std::string& title, double width,
                        double height) {
  if (desk.has_window(label)) return ok_status();
  auto centred = center_window_on_main_monitor(desk, width, height);
  framework::WindowConfig config = aux_window_config(
      label, title, width, height, centred ? centred.value().position : kAuxFallbackPosition);
  if (centred) config.placement_scale = centred.value().monitor.scale;
  if (Status created = desk.create_window(config); !created) return created;
  init_scale_or_report(desk, label);
  return ok_status();
}

Status show_and_focus_window(Desk& desk, const std::string& label, double width, double height,
                             const std::string& event) {
  if (desk.maintenance_active()) return ok_status();
  auto centred = center_window_on_main_monitor(desk, width, height);
  const framework::Monitor monitor = centred ? centred.value().monitor : monitor_for_window(desk, label);
  if (centred) (void)move_window(desk, label, monitor, centred.value().position);
  (void)size_window(desk, label, monitor, {width, height});
  (void)desk.set_shadow(label, false);
  (void)desk.set_always_on_top(label, false);
  (void)desk.unminimize(label);
  if (Status shown = desk.show(label); !shown) return shown;
  // The forced update goes in front of the user's work; any other window the program shows on its own
  // leaves the keyboard where the user types.
  if (label == kUpdateWindow)
    (void)desk.set_focus_for_user(label);
  else
    (void)desk.set_focus(label);
  if (label != kUpdateWindow && desk.force_update_locked()) bring_update_to_front(desk);
  (void)desk.emit_event(event, nullptr);
  return ok_status();
}

Status close_aux_window(Desk& desk, const std::string& label) {
  if (!desk.has_window(label)) return ok_status();
  (void)desk.set_always_on_top(label, false);
  return desk.hide(label);
}

Status open_about_window(Desk& desk) {
  const std::string label(kAboutWindow);
  if (Status built = build_aux_window(desk, label, kAboutTitle, kNoticeWidth, kNoticeHeight); !built)
    return built;
  return show_and_focus_window(desk, label, kNoticeWidth, kNoticeHeight, "about-open");
}

Status open_oss_notice_window(Desk& desk) {
  const std::string label(kOssNoticeWindow);
  if (Status built = build_aux_window(desk, label, kOssNoticeTitle, kNoticeWidth, kNoticeHeight); !built)
    return built;
  return show_and_focus_window(desk, label, kNoticeWidth, kNoticeHeight, "oss-notice-open");
}

void sync_aux_windows_to_main_monitor(Desk& desk) {
  for (std::string_view label :
       {kPanelWindow, kLoginWindow, kUpdateWindow, kToastWindow, kOssNoticeWindow, kAboutWindow}) {
    const std::string name(label);
    if (!desk.has_window(name)) continue;
    auto visible = desk.is_visible(name);
    if (!visible || !visible.value()) continue;
    if (label == kPanelWindow) {
      const LogicalSize minimum = panel_min_size(panel_collapsed());
      const LogicalSize current = logical_inner_size(desk, name, kPanelFallbackSize);
      carry_shown_window(desk, name,
                         {std::fmax(current.width, minimum.width), std::fmax(current.height, minimum.height)},
                         minimum);
    } else if (label == kUpdateWindow) {
      carry_shown_window(desk, name, {kUpdateWidth, kUpdateHeight});
    } else if (label == kLoginWindow || label == kToastWindow) {
      stretch_over_main_monitor(desk, name);
    } else {
      carry_shown_window(desk, name, logical_inner_size(desk, name, {kNoticeWidth, kNoticeHeight}));
    }
  }
}

bool precreate_hidden_windows(Desk& desk) {
  const std::pair<std::string_view, std::function<Status()>> builders[] = {
      {kPanelWindow, [&] { return create_panel_window(desk); }},
      {kLoginWindow, [&] { return create_login_window(desk); }},
      {kUpdateWindow,
       [&] {
         return build_aux_window(desk, std::string(kUpdateWindow), kUpdateTitle, kUpdateWidth, kUpdateHeight);
       }},
      {kToastWindow, [&] { return create_toast_window(desk); }},
      {kOssNoticeWindow,
       [&] {
         return build_aux_window(desk, std::string(kOssNoticeWindow), kOssNoticeTitle, kNoticeWidth,
                                 kNoticeHeight);
       }},
      {kAboutWindow,
       [&] {
         return build_aux_window(desk, std::string(kAboutWindow), kAboutTitle, kNoticeWidth, kNoticeHeight);
       }},
  };
  bool toast_built = false;
  for (const auto& [label, build] : builders) {
    if (Status built = build(); !built) {
      desk.report_problem("[" + std::string(label) + "] preload failed: " + built.error());
      continue;
    }
    if (label == kToastWindow) toast_built = true;
  }
  return toast_built;
}

}  // namespace nolu
