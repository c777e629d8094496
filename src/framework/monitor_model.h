#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace nolu::framework {

/// Qt runs unscaled, so every rectangle here is in physical pixels; each
/// monitor carries its own scale and logical = physical / scale.
struct PhysicalPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PhysicalPoint&) const = default;
};

struct PhysicalSize {
  int width = 0;
  int height = 0;
  bool operator==(const PhysicalSize&) const = default;
};

struct PhysicalRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const PhysicalRect&) const = default;
  bool contains(PhysicalPoint p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

struct LogicalRect {
  double x = 0, y = 0, width = 0, height = 0;
  bool operator==(const LogicalRect&) const = default;
};

struct Monitor {
  std::string name;
  PhysicalRect rect;
  PhysicalRect work_area;
  double scale = 1.0;
  bool primary = false;
};

/// A scale that tests force on every monitor ("1.5") or on monitors by name
/// ("LEFT=1,RIGHT=1.25"; a monitor left out keeps its own).
struct ScaleOverride {
  std::optional<double> every;
  std::vector<std::pair<std::string, double>> by_name;

  std::optional<double> scale_for(const std::string& monitor_name) const;
  bool operator==(const ScaleOverride&) const = default;
};

/// Each scale a finite number from 0.25 to 8 and each name given once; none
/// for anything else (the whole text is refused).
std::optional<ScaleOverride> parse_scale_override(const std::optional<std::string>& text);

/// The scale of a monitor from the X server's logical DPI (96 DPI = 1.0).
double scale_from_dpi(double logical_dpi);

LogicalRect to_logical(const PhysicalRect& rect, double scale);
int to_physical(double logical, double scale);

/// The monitor holding the point, or none.
const Monitor* monitor_from_point(const std::vector<Monitor>& monitors, PhysicalPoint point);
/// The primary monitor, else the one holding the origin, else the first.
const Monitor* primary_monitor(const std::vector<Monitor>& monitors);
/// The monitor sharing the largest area with the rectangle, else the one nearest to its centre.
const Monitor* monitor_for_rect(const std::vector<Monitor>& monitors, const PhysicalRect& rect);

/// The size held to the box around every monitor: no window is larger than the
/// desktop (unchanged when no monitor is known).
PhysicalSize fit_to_desktop(PhysicalSize size, const std::vector<Monitor>& monitors);

/// Places a logical point on the monitor whose logical rectangle holds it
/// (primary monitor's scale when none does).
PhysicalPoint logical_point_to_physical(const std::vector<Monitor>& monitors, double x, double y);

/// {name, position, size, scaleFactor, workArea: {position, size}}, physical pixels.
nlohmann::json monitor_to_json(const Monitor& monitor);

/// A position or size sent by a page, {type: "Logical" | "Physical", ...}, in physical pixels.
Result<PhysicalPoint> physical_position_from_json(const nlohmann::json& value, double scale);
Result<PhysicalSize> physical_size_from_json(const nlohmann::json& value, double scale);

}  // namespace nolu::framework
