#include "platform/desktop_struts.h"

#include <algorithm>
#include <cstdint>

namespace nolu::platform {

namespace {

using framework::PhysicalRect;

// A strip from `start` to `end` (inclusive) along an edge, clipped to the screen.
PhysicalRect strip(int x, int y, std::int64_t width, std::int64_t height) {
  return {x, y, static_cast<int>(std::max<std::int64_t>(width, 0)),
          static_cast<int>(std::max<std::int64_t>(height, 0))};
}

std::int64_t span(std::uint32_t start, std::uint32_t end) {
  return std::int64_t{end} - std::int64_t{start} + 1;
}

bool overlaps(const PhysicalRect& a, const PhysicalRect& b) {
  const std::int64_t left = std::max(a.x, b.x), top = std::max(a.y, b.y);
  const std::int64_t right = std::min(std::int64_t{a.x} + a.width, std::int64_t{b.x} + b.width);
  const std::int64_t bottom = std::min(std::int64_t{a.y} + a.height, std::int64_t{b.y} + b.height);
  return right > left && bottom > top;
}

int clamp_int(std::int64_t value) {
  return static_cast<int>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

Strut full_edge_strut(std::uint32_t left, std::uint32_t right, std::uint32_t top, std::uint32_t bottom,
                      int screen_width, int screen_height) {
  const auto last_y = static_cast<std::uint32_t>(std::max(screen_height - 1, 0));
  const auto last_x = static_cast<std::uint32_t>(std::max(screen_width - 1, 0));
  return {left, right, top, bottom, 0, last_y, 0, last_y, 0, last_x, 0, last_x};
}

std::vector<ReservedStrip> reserved_strips(const Strut& s, int screen_width, int screen_height) {
  std::vector<ReservedStrip> strips;
  auto add = [&](ScreenEdge edge, std::uint32_t width, const PhysicalRect& rect) {
    if (width > 0 && rect.width > 0 && rect.height > 0) strips.push_back({edge, rect});
  };
  add(ScreenEdge::left, s.left,
      strip(0, clamp_int(s.left_start_y), s.left, span(s.left_start_y, s.left_end_y)));
  add(ScreenEdge::right, s.right,
      strip(clamp_int(std::int64_t{screen_width} - s.right), clamp_int(s.right_start_y), s.right,
            span(s.right_start_y, s.right_end_y)));
  add(ScreenEdge::top, s.top, strip(clamp_int(s.top_start_x), 0, span(s.top_start_x, s.top_end_x), s.top));
  add(ScreenEdge::bottom, s.bottom,
      strip(clamp_int(s.bottom_start_x), clamp_int(std::int64_t{screen_height} - s.bottom),
            span(s.bottom_start_x, s.bottom_end_x), s.bottom));
  return strips;
}

PhysicalRect work_area(const PhysicalRect& monitor, const std::vector<ReservedStrip>& strips) {
  std::int64_t left = monitor.x, top = monitor.y;
  std::int64_t right = std::int64_t{monitor.x} + monitor.width;
  std::int64_t bottom = std::int64_t{monitor.y} + monitor.height;
  for (const ReservedStrip& reserved : strips) {
    if (!overlaps(reserved.rect, monitor)) continue;
    const PhysicalRect& r = reserved.rect;
    switch (reserved.edge) {
      case ScreenEdge::left:
        left = std::max(left, std::int64_t{r.x} + r.width);
        break;
      case ScreenEdge::right:
        right = std::min<std::int64_t>(right, r.x);
        break;
      case ScreenEdge::top:
        top = std::max(top, std::int64_t{r.y} + r.height);
        break;
      case ScreenEdge::bottom:
        bottom = std::min<std::int64_t>(bottom, r.y);
        break;
    }
  }
  right = std::max(right, left);
  bottom = std::max(bottom, top);
  return {clamp_int(left), clamp_int(top), clamp_int(right - left), clamp_int(bottom - top)};
}

}  // namespace nolu::platform
