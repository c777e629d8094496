#include "framework/monitor_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace nolu::framework {

namespace {

std::optional<double> parse_scale(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(value)) return std::nullopt;
  if (value < 0.25 || value > 8.0) return std::nullopt;
  return value;
}

}  // namespace

std::optional<double> ScaleOverride::scale_for(const std::string& monitor_name) const {
  for (const auto& [name, scale] : by_name)
    if (name == monitor_name) return scale;
  return every;
}

std::optional<ScaleOverride> parse_scale_override(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  if (text->find('=') == std::string::npos) {
    auto every = parse_scale(*text);
    if (!every) return std::nullopt;
    return ScaleOverride{every, {}};
  }
  ScaleOverride result;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text->find(',', start);
    const std::string item =
        text->substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos || equals == 0) return std::nullopt;
    std::string name = item.substr(0, equals);
    auto scale = parse_scale(item.substr(equals + 1));
    if (!scale || result.scale_for(name)) return std::nullopt;
    result.by_name.emplace_back(std::move(name), *scale);
    if (comma == std::string::npos) return result;
    start = comma + 1;
  }
}

double scale_from_dpi(double logical_dpi) {
  if (!std::isfinite(logical_dpi) || logical_dpi <= 0) return 1.0;
  return logical_dpi / 96.0;
}

LogicalRect to_logical(const PhysicalRect& rect, double scale) {
  return {rect.x / scale, rect.y / scale, rect.width / scale, rect.height / scale};
}

int to_physical(double logical, double scale) {
  double value = std::round(logical * scale);
  if (!std::isfinite(value)) return 0;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

const Monitor* monitor_from_point(const std::vector<Monitor>& monitors, PhysicalPoint point) {
  for (const auto& monitor : monitors)
    if (monitor.rect.contains(point)) return &monitor;
  return nullptr;
}

const Monitor* primary_monitor(const std::vector<Monitor>& monitors) {
  for (const auto& monitor : monitors)
    if (monitor.primary) return &monitor;
  if (auto* at_origin = monitor_from_point(monitors, {0, 0})) return at_origin;
  return monitors.empty() ? nullptr : &monitors.front();
}

const Monitor* monitor_for_rect(const std::vector<Monitor>& monitors, const PhysicalRect& rect) {
  const Monitor* best = nullptr;
  long long best_area = 0;
  for (const auto& monitor : monitors) {
    long long left = std::max(rect.x, monitor.rect.x);
    long long top = std::max(rect.y, monitor.rect.y);
    long long right =
        std::min<long long>(1LL * rect.x + rect.width, 1LL * monitor.rect.x + monitor.rect.width);
    long long bottom =
        std::min<long long>(1LL * rect.y + rect.height, 1LL * monitor.rect.y + monitor.rect.height);
    long long area = (right > left && bottom > top) ? (right - left) * (bottom - top) : 0;
    if (area > best_area) best_area = area, best = &monitor;
  }
  if (best) return best;
  double cx = rect.x + rect.width / 2.0, cy = rect.y + rect.height / 2.0;
  double best_distance = std::numeric_limits<double>::infinity();
  for (const auto& monitor : monitors) {
    double dx = std::max({monitor.rect.x - cx, 0.0, cx - (monitor.rect.x + monitor.rect.width)});
    double dy = std::max({monitor.rect.y - cy, 0.0, cy - (monitor.rect.y + monitor.rect.height)});
    double distance = dx * dx + dy * dy;
    if (distance < best_distance) best_distance = distance, best = &monitor;
  }
  return best;
}

PhysicalSize fit_to_desktop(PhysicalSize size, const std::vector<Monitor>& monitors) {
  if (monitors.empty()) return size;
  // In 64 bits: monitor edges far apart must not overflow.
  std::int64_t left = monitors.front().rect.x, top = monitors.front().rect.y;
  std::int64_t right = left + monitors.front().rect.width, bottom = top + monitors.front().rect.height;
  for (const auto& monitor : monitors) {
    left = std::min<std::int64_t>(left, monitor.rect.x);
    top = std::min<std::int64_t>(top, monitor.rect.y);
    right = std::max<std::int64_t>(right, std::int64_t{monitor.rect.x} + monitor.rect.width);
    bottom = std::max<std::int64_t>(bottom, std::int64_t{monitor.rect.y} + monitor.rect.height);
  }
  const auto cap = [](int value, std::int64_t limit) {
    return static_cast<int>(
        std::min<std::int64_t>(value, std::min<std::int64_t>(limit, std::numeric_limits<int>::max())));
  };
  return {cap(size.width, right - left), cap(size.height, bottom - top)};
}

PhysicalPoint logical_point_to_physical(const std::vector<Monitor>& monitors, double x, double y) {
  for (const auto& monitor : monitors) {
    LogicalRect area = to_logical(monitor.rect, monitor.scale);
    if (x >= area.x && y >= area.y && x < area.x + area.width && y < area.y + area.height)
      return {to_physical(x, monitor.scale), to_physical(y, monitor.scale)};
  }
  const Monitor* primary = primary_monitor(monitors);
  double scale = primary ? primary->scale : 1.0;
  return {to_physical(x, scale), to_physical(y, scale)};
}

namespace {

nlohmann::json position_json(const PhysicalRect& rect) { return {{"x", rect.x}, {"y", rect.y}}; }
nlohmann::json size_json(const PhysicalRect& rect) {
  return {{"width", rect.width}, {"height", rect.height}};
}

Result<double> number_field(const nlohmann::json& value, const char* key) {
  auto found = value.find(key);
  if (found == value.end() || !found->is_number()) return fail(std::string("missing number `") + key + "`");
  double number = found->get<double>();
  if (!std::isfinite(number)) return fail(std::string("`") + key + "` is not a finite number");
  return number;
}

Result<bool> is_logical(const nlohmann::json& value) {
  if (!value.is_object()) return fail("expected an object {type, ...}");
  auto type = value.find("type");
  if (type == value.end() || !type->is_string()) return fail("missing `type` (\"Logical\" or \"Physical\")");
  if (*type == "Logical") return true;
  if (*type == "Physical") return false;
  return fail("unknown `type` " + type->dump() + " (\"Logical\" or \"Physical\")");
}

}  // namespace

nlohmann::json monitor_to_json(const Monitor& monitor) {
  return {
      {"name", monitor.name},
      {"position", position_json(monitor.rect)},
      {"size", size_json(monitor.rect)},
      {"scaleFactor", monitor.scale},
      {"workArea", {{"position", position_json(monitor.work_area)}, {"size", size_json(monitor.work_area)}}}};
}

Result<PhysicalPoint> physical_position_from_json(const nlohmann::json& value, double scale) {
  auto logical = is_logical(value);
  if (!logical) return fail(logical.error());
  auto x = number_field(value, "x");
  if (!x) return fail(x.error());
  auto y = number_field(value, "y");
  if (!y) return fail(y.error());
  double factor = logical.value() ? scale : 1.0;
  return PhysicalPoint{to_physical(x.value(), factor), to_physical(y.value(), factor)};
}

Result<PhysicalSize> physical_size_from_json(const nlohmann::json& value, double scale) {
  auto logical = is_logical(value);
  if (!logical) return fail(logical.error());
  auto width = number_field(value, "width");
  if (!width) return fail(width.error());
  auto height = number_field(value, "height");
  if (!height) return fail(height.error());
  if (width.value() < 0 || height.value() < 0) return fail("a size cannot be negative");
  double factor = logical.value() ? scale : 1.0;
  return PhysicalSize{to_physical(width.value(), factor), to_physical(height.value(), factor)};
}

}  // namespace nolu::framework
