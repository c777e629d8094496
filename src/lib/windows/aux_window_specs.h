#pragma once

#include <string>
#include <string_view>

#include "framework/app_context.h"
#include "framework/monitor_model.h"

// Creation settings of the companion's hidden windows and the geometry they
// are placed by. Sizes and positions are logical pixels.
namespace nolu {

struct LogicalPoint {
  double x = 0;
  double y = 0;
  bool operator==(const LogicalPoint&) const = default;
};

/// Where a dialog goes when the pet window's monitor is unknown.
inline constexpr LogicalPoint kAuxFallbackPosition{80, 80};
/// The login window's rectangle when the monitor is unknown.
inline constexpr framework::LogicalRect kLoginFallbackRect{80, 80, 960, 720};
/// The toast window's rectangle when the monitor is unknown.
inline constexpr framework::LogicalRect kToastFallbackRect{0, 0, 800, 600};
inline constexpr double kPanelWidth = 1100;
inline constexpr double kPanelHeight = 760;

// The dialog windows' titles and sizes at creation.
inline constexpr char kUpdateTitle[] = "强制更新";
inline constexpr char kOssNoticeTitle[] = "开源组件声明";
inline constexpr char kAboutTitle[] = "关于Nolu Moxle";
inline constexpr double kUpdateWidth = 580, kUpdateHeight = 600;
inline constexpr double kNoticeWidth = 880, kNoticeHeight = 720;

/// "index.html#/" followed by the label.
std::string aux_window_url(std::string_view label);

/// The monitor's rectangle divided by its scale.
framework::LogicalRect monitor_logical_rect(const framework::Monitor& monitor);

/// A width x height window centred on the monitor; one larger than the
/// monitor sits at its logical origin, never left of or above it.
LogicalPoint centered_on_monitor(const framework::Monitor& monitor, double width, double height);

/// The dialog windows `update`, `oss-notice` and `about`: hidden, frameless,
/// transparent, no shadow, fixed size, not on top, out of the taskbar.
framework::WindowConfig aux_window_config(std::string_view label, std::string_view title, double width,
                                          double height, LogicalPoint position);
/// The function panel: as a dialog, but resizable with a minimum of its creation size.
framework::WindowConfig panel_window_config(LogicalPoint position);
/// The login window, over the pet window's monitor.
framework::WindowConfig login_window_config(const framework::LogicalRect& rect);
/// The toast window: over the pet window's monitor, always on top, never focused.
framework::WindowConfig toast_window_config(const framework::LogicalRect& rect);

}  // namespace nolu
