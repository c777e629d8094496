#include "lib/windows/placement_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace nolu {

namespace {

int window_side(double logical, double scale) {
  const double physical = std::round(logical * scale);
  // fmax/fmin carry NaN to the bound and saturate infinities.
  return static_cast<int>(std::fmin(std::fmax(physical, 1.0), kLargestWindowSide));
}

// A side that is not a number counts as its minimum.
double at_least(double value, double minimum) { return std::fmax(value, minimum); }

}  // namespace

nlohmann::ordered_json insets_json(const TaskbarInsets& insets) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["left"] = insets.left;
  json["top"] = insets.top;
  json["right"] = insets.right;
  json["bottom"] = insets.bottom;
  return json;
}

TaskbarInsets work_area_insets(const framework::PhysicalRect& monitor, const framework::PhysicalRect& work,
                               double scale) {
  // Differences on integers first, as the edges are integers.
  auto inset = [scale](std::int64_t outer, std::int64_t inner) {
    return static_cast<double>(std::max<std::int64_t>(outer - inner, 0)) / scale;
  };
  const std::int64_t monitor_right = std::int64_t{monitor.x} + monitor.width;
  const std::int64_t monitor_bottom = std::int64_t{monitor.y} + monitor.height;
  const std::int64_t work_right = std::int64_t{work.x} + work.width;
  const std::int64_t work_bottom = std::int64_t{work.y} + work.height;
  return {inset(work.x, monitor.x), inset(work.y, monitor.y), inset(monitor_right, work_right),
          inset(monitor_bottom, work_bottom)};
}

std::optional<framework::Monitor> monitor_of_window(const std::vector<framework::Monitor>& monitors,
                                                    const framework::PhysicalRect& frame) {
  if (const framework::Monitor* monitor = framework::monitor_for_rect(monitors, frame)) return *monitor;
  return std::nullopt;
}

framework::PhysicalPoint physical_point(const framework::Monitor& monitor, LogicalPoint point) {
  return {framework::to_physical(point.x, monitor.scale), framework::to_physical(point.y, monitor.scale)};
}

framework::PhysicalSize physical_size(const framework::Monitor& monitor, LogicalSize size) {
  return {window_side(size.width, monitor.scale), window_side(size.height, monitor.scale)};
}

std::optional<LogicalPoint> corner_position(const framework::Monitor& monitor, framework::PhysicalSize inner,
                                            std::string_view corner) {
  const double s = monitor.scale;
  const double x0 = monitor.rect.x / s, y0 = monitor.rect.y / s;
  const double w_monitor = monitor.rect.width / s, h_monitor = monitor.rect.height / s;
  const double w = inner.width / s, h = inner.height / s;
  const double right = x0 + w_monitor - w;
  const double bottom = y0 + h_monitor - h - kCornerBottomMargin;
  LogicalPoint target;
  if (corner == "topLeft") {
    target = {x0, y0};
  } else if (corner == "topRight") {
    target = {right, y0};
  } else if (corner == "bottomLeft") {
    target = {x0, bottom};
  } else if (corner == "bottomRight") {
    target = {right, bottom};
  } else {
    return std::nullopt;
  }
  target.x = std::clamp(target.x, x0, x0 + std::max(w_monitor - w, 0.0));
  target.y = std::clamp(target.y, y0, y0 + std::max(h_monitor - h - kCornerBottomMargin, 0.0));
  return target;
}

LogicalSize content_size(double width, double height) { return {at_least(width, 1), at_least(height, 1)}; }

LogicalSize login_fit_size(double width, double height) {
  return {std::fmin(std::fmax(std::ceil(width), 498), 900),
          std::fmin(std::fmax(std::ceil(height), 396), 760)};
}

LogicalSize panel_min_size(bool collapsed) {
  return {collapsed ? kPanelCollapsedMinWidth : kPanelFallbackSize.width, kPanelFallbackSize.height};
}

LogicalSize panel_switched_size(LogicalSize current, bool collapsed) {
  const LogicalSize minimum = panel_min_size(collapsed);
  const double step = collapsed ? -kPanelWidthStep : kPanelWidthStep;
  return {at_least(current.width + step, minimum.width), at_least(current.height, minimum.height)};
}

std::optional<LogicalSize> panel_grown_size(LogicalSize current, bool collapsed) {
  const LogicalSize minimum = panel_min_size(collapsed);
  const double width = at_least(current.width, minimum.width);
  const double height = at_least(current.height, minimum.height);
  if (current.width + 0.5 < minimum.width || current.height + 0.5 < minimum.height)
    return LogicalSize{width, height};
  return std::nullopt;
}

}  // namespace nolu
