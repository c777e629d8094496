#include "lib/windows/aux_windows.h"

#include <functional>
#include <utility>

#include "lib/core/native_report.h"
#include "lib/core/pending_features.h"
#include "lib/windows/webview_scale.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

constexpr char kNoMonitor[] = "无法获取显示器";

using WindowResult = Result<framework::WindowHandle>;

// The pet window's current monitor, else the primary one as it reports it; none when neither is known.
Result<std::optional<framework::Monitor>> main_window_monitor(const framework::AppHandle& app,
                                                              const framework::WindowHandle& main) {
  auto current = main.current_monitor();
  if (!current) return Error{current.error()};
  std::optional<framework::Monitor> primary = app.primary_monitor();
  if (current.value()) return current.value();
  return primary;
}

void init_scale_or_report(const framework::WindowHandle& window) {
  if (Status scaled = init_webview_scale(window); !scaled)
    report_native_problem("[webview-scale] " + window.label() + ": initialize failed: " + scaled.error());
}

WindowResult create(const framework::AppHandle& app, const framework::WindowConfig& config) {
  auto window = app.create_window(config);
  if (!window) return Error{window.error()};
  return window;
}

}  // namespace

Result<framework::LogicalRect> main_monitor_logical_rect(const framework::AppHandle& app) {
  std::optional<framework::Monitor> monitor;
  if (auto main = app.window(std::string(kMainWindow))) {
    auto found = main_window_monitor(app, *main);
    if (!found) return Error{found.error()};
    monitor = found.value();
  }
  if (!monitor) monitor = app.primary_monitor();
  if (!monitor) return fail(kNoMonitor);
  return monitor_logical_rect(*monitor);
}

Result<LogicalPoint> center_window_on_main_monitor(const framework::AppHandle& app, double width,
                                                   double height) {
  auto main = app.window(std::string(kMainWindow));
  if (!main) return fail(kNoMonitor);
  auto monitor = main_window_monitor(app, *main);
  if (!monitor) return Error{monitor.error()};
  if (!monitor.value()) return fail(kNoMonitor);
  return centered_on_monitor(*monitor.value(), width, height);
}

WindowResult build_aux_window(const framework::AppHandle& app, const std::string& label,
                              const std::string& title, double width, double height) {
  if (auto existing = app.window(label)) return *existing;
  auto centred = center_window_on_main_monitor(app, width, height);
  auto window = create(
      app, aux_window_config(label, title, width, height, centred ? centred.value() : kAuxFallbackPosition));
  if (!window) return window;
  init_scale_or_report(window.value());
  return window;
}

WindowResult create_panel_window(const framework::AppHandle& app) {
  if (auto existing = app.window(std::string(kPanelWindow))) return *existing;
  auto centred = center_window_on_main_monitor(app, kPanelWidth, kPanelHeight);
  auto window = create(app, panel_window_config(centred ? centred.value() : kAuxFallbackPosition));
  if (!window) return window;
  if (auto id = window.value().native_window_id(); !id) return Error{id.error()};
  set_non_rude_hwnd(app, std::string(kPanelWindow));
  init_scale_or_report(window.value());
  return window;
}

WindowResult create_login_window(const framework::AppHandle& app) {
  if (auto existing = app.window(std::string(kLoginWindow))) return *existing;
  auto rect = main_monitor_logical_rect(app);
  auto window = create(app, login_window_config(rect ? rect.value() : kLoginFallbackRect));
  if (!window) return window;
  init_scale_or_report(window.value());
  return window;
}

WindowResult create_toast_window(const framework::AppHandle& app) {
  if (auto existing = app.window(std::string(kToastWindow))) return *existing;
  auto rect = main_monitor_logical_rect(app);
  auto window = create(app, toast_window_config(rect ? rect.value() : kToastFallbackRect));
  if (!window) return window;
  if (auto id = window.value().native_window_id(); !id) return Error{id.error()};
  set_non_rude_hwnd(app, std::string(kToastWindow));
  init_scale_or_report(window.value());
  return window;
}

Status close_aux_window(const framework::AppHandle& app, const std::string& label) {
  auto window = app.window(label);
  if (!window) return ok_status();
  (void)window->set_always_on_top(false);
  return window->hide();
}

bool precreate_hidden_windows(const framework::AppHandle& app) {
  const std::pair<std::string_view, std::function<WindowResult()>> builders[] = {
      {kPanelWindow, [&] { return create_panel_window(app); }},
      {kLoginWindow, [&] { return create_login_window(app); }},
      {kUpdateWindow,
       [&] { return build_aux_window(app, std::string(kUpdateWindow), "强制更新", 580, 600); }},
      {kToastWindow, [&] { return create_toast_window(app); }},
      {kOssNoticeWindow,
       [&] { return build_aux_window(app, std::string(kOssNoticeWindow), "开源组件声明", 880, 720); }},
      {kAboutWindow,
       [&] {
         return build_aux_window(app, std::string(kAboutWindow), "关于" + app.context().product_name, 880,
                                 720);
       }},
  };
  bool toast_built = false;
  for (const auto& [label, build] : builders) {
    WindowResult built = build();
    if (!built) {
      report_native_problem("[" + std::string(label) + "] preload failed: " + built.error());
      continue;
    }
    if (label == kToastWindow) toast_built = true;
  }
  return toast_built;
}

}  // namespace nolu
