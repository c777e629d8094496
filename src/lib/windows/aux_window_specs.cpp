#include "lib/windows/aux_window_specs.h"

#include <algorithm>

#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

// The settings every auxiliary window shares at creation.
framework::WindowConfig hidden_window(std::string_view label, std::string_view title) {
  framework::WindowConfig config;
  config.label = std::string(label);
  config.url = aux_window_url(label);
  config.title = std::string(title);
  config.visible = false;
  config.decorations = false;
  config.transparent = true;
  config.shadow = false;
  config.skip_taskbar = true;
  config.minimizable = false;
  config.maximizable = false;
  config.always_on_top = false;
  return config;
}

void place(framework::WindowConfig& config, double x, double y, double width, double height) {
  config.x = x;
  config.y = y;
  config.width = width;
  config.height = height;
}

}  // namespace

std::string aux_window_url(std::string_view label) { return "index.html#/" + std::string(label); }

framework::LogicalRect monitor_logical_rect(const framework::Monitor& monitor) {
  return framework::to_logical(monitor.rect, monitor.scale);
}

LogicalPoint centered_on_monitor(const framework::Monitor& monitor, double width, double height) {
  const framework::LogicalRect area = monitor_logical_rect(monitor);
  return {area.x + std::max(area.width - width, 0.0) * 0.5,
          area.y + std::max(area.height - height, 0.0) * 0.5};
}

framework::WindowConfig aux_window_config(std::string_view label, std::string_view title, double width,
                                          double height, LogicalPoint position) {
  framework::WindowConfig config = hidden_window(label, title);
  config.resizable = false;
  // The about window, the notice and the update window lay out anew each time they are shown.
  config.fold_while_hidden = true;
  // The update page watches for a forced update and a maintenance notice while hidden; the other
  // two only show what they are given when shown.
  config.discard_while_hidden = label != kUpdateWindow;
  place(config, position.x, position.y, width, height);
  return config;
}

framework::WindowConfig panel_window_config(LogicalPoint position) {
  framework::WindowConfig config = hidden_window(kPanelWindow, "功能面板");
  config.resizable = true;
  config.min_width = kPanelWidth;
  config.min_height = kPanelHeight;
  place(config, position.x, position.y, kPanelWidth, kPanelHeight);
  return config;
}

framework::WindowConfig login_window_config(const framework::LogicalRect& rect) {
  framework::WindowConfig config = hidden_window(kLoginWindow, "登录");
  config.resizable = false;
  place(config, rect.x, rect.y, rect.width, rect.height);
  return config;
}

framework::WindowConfig toast_window_config(const framework::LogicalRect& rect) {
  framework::WindowConfig config = hidden_window(kToastWindow, "Toast");
  config.resizable = false;
  config.always_on_top = true;
  config.focus = false;
  config.focusable = false;
  // A toast tells the user something wherever they are, like the pet it often speaks for.
  config.visible_on_all_workspaces = true;
  place(config, rect.x, rect.y, rect.width, rect.height);
  return config;
}

}  // namespace nolu
