#include "lib/input/hit_region_pixels.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nolu {

namespace {

std::int32_t saturate(double value) {
  if (std::isnan(value)) return 0;
  constexpr double low = std::numeric_limits<std::int32_t>::min();
  constexpr double high = std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(std::clamp(value, low, high));
}

}  // namespace

ScreenRect region_pixel_edges(const MainHitRegion& r, double scale) {
  return ScreenRect{saturate(std::floor(scale * r.left)), saturate(std::floor(scale * r.top)),
                    saturate(std::ceil(scale * (r.left + r.width))),
                    saturate(std::ceil(scale * (r.top + r.height)))};
}

std::optional<ScreenRect> region_pixels_in_window(const MainHitRegion& region, double scale,
                                                  std::uint32_t width, std::uint32_t height) {
  const ScreenRect edges = region_pixel_edges(region, scale);
  if (!(edges.left < edges.right && edges.top < edges.bottom)) return std::nullopt;
  const auto w = static_cast<std::int64_t>(width);
  const auto h = static_cast<std::int64_t>(height);
  const auto cut = [](std::int64_t v, std::int64_t high) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, high));
  };
  ScreenRect in{cut(edges.left, w), cut(edges.top, h), cut(edges.right, w), cut(edges.bottom, h)};
  if (!(in.left < in.right && in.top < in.bottom)) return std::nullopt;
  return in;
}

}  // namespace nolu
