#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "framework/monitor_model.h"
#include "lib/windows/aux_window_specs.h"

// The arithmetic of placing windows on a monitor. A window placed on a monitor
// has its logical geometry turned physical with that monitor's own scale, so
// that a dialog meant for a 1.25x monitor lands on it whatever the other
// monitors' scales are.
namespace nolu {

struct LogicalSize {
  double width = 0;
  double height = 0;
  bool operator==(const LogicalSize&) const = default;
};

/// How far a monitor's work area is inset from each of its edges.
struct TaskbarInsets {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool operator==(const TaskbarInsets&) const = default;
};

/// When a monitor cannot be read: a 48 px taskbar at the bottom.
inline constexpr TaskbarInsets kFallbackInsets{0, 0, 0, 48};
/// The corner placement keeps this many logical pixels free at the bottom.
inline constexpr double kCornerBottomMargin = 48;
/// Windows never get a physical side beyond what the X protocol can carry.
inline constexpr int kLargestWindowSide = 32767;

/// {left, top, right, bottom}, in that order.
nlohmann::ordered_json insets_json(const TaskbarInsets& insets);

/// The work area's distance from each monitor edge, raised to 0, divided by `scale`.
TaskbarInsets work_area_insets(const framework::PhysicalRect& monitor, const framework::PhysicalRect& work,
                               double scale);

/// The monitor sharing most of a window's frame, else the one nearest to it; none without monitors.
std::optional<framework::Monitor> monitor_of_window(const std::vector<framework::Monitor>& monitors,
                                                    const framework::PhysicalRect& frame);

/// A logical point or size on `monitor`, in physical pixels with its scale.
framework::PhysicalPoint physical_point(const framework::Monitor& monitor, LogicalPoint point);
/// Each side at least 1 and at most kLargestWindowSide physical pixels.
framework::PhysicalSize physical_size(const framework::Monitor& monitor, LogicalSize size);

/// The logical position of a window of physical inner size `inner` in the
/// named corner ("topLeft", "topRight", "bottomLeft", "bottomRight", exact
/// case), clamped onto the monitor with the bottom margin; none for any other name.
std::optional<LogicalPoint> corner_position(const framework::Monitor& monitor, framework::PhysicalSize inner,
                                            std::string_view corner);

/// The pet window's content size: each side at least 1 (not a number: 1).
LogicalSize content_size(double width, double height);

/// The login window fitted to its content: rounded up, within 498 x 396 .. 900 x 760.
LogicalSize login_fit_size(double width, double height);

/// Panel widths and heights (logical).
inline constexpr double kPanelCollapsedMinWidth = 958;
inline constexpr double kPanelWidthStep = 142;
inline constexpr LogicalSize kPanelFallbackSize{1100, 760};

/// The panel's minimum for the collapsed or expanded layout.
LogicalSize panel_min_size(bool collapsed);
/// The panel's size after a switch between the layouts: 142 narrower (at
/// least 958) or wider (at least 1100), at least 760 high. A side that is not
/// a number becomes its minimum.
LogicalSize panel_switched_size(LogicalSize current, bool collapsed);
/// The panel's size when the layout stays: grown to the minimum when either
/// side is more than 0.5 below it, else none (left alone, also for a side
/// that is not a number).
std::optional<LogicalSize> panel_grown_size(LogicalSize current, bool collapsed);

}  // namespace nolu
