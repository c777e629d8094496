#include "native_input_overlay/overlay_hit_index.h"

#include <algorithm>

#include "lib/input/hit_region_pixels.h"

namespace nolu {

namespace {

std::uint64_t cell_key(std::int32_t cx, std::int32_t cy) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cx)) << 32) | static_cast<std::uint32_t>(cy);
}

const std::vector<std::uint32_t>* cell_of(const OverlayHitIndex& index, std::int32_t x, std::int32_t y) {
  auto found = index.cells.find(cell_key(x >> 8, y >> 8));
  return found == index.cells.end() ? nullptr : &found->second;
}

std::int32_t clamp_to(std::int64_t v, std::int32_t low, std::int32_t high) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, low, high));
}

}  // namespace

OverlayHitIndex build_overlay_hit_index(const ScreenRect& overlay, double scale,
                                        const std::vector<MainHitRegion>& regions) {
  OverlayHitIndex index;
  for (const MainHitRegion& region : regions) {
    const ScreenRect edges = region_pixel_edges(region, scale);
    // In 64 bits: an origin plus a saturated edge may leave the 32-bit range before it is cut.
    const ScreenRect r{clamp_to(std::int64_t{overlay.left} + edges.left, overlay.left, overlay.right),
                       clamp_to(std::int64_t{overlay.top} + edges.top, overlay.top, overlay.bottom),
                       clamp_to(std::int64_t{overlay.left} + edges.right, overlay.left, overlay.right),
                       clamp_to(std::int64_t{overlay.top} + edges.bottom, overlay.top, overlay.bottom)};
    if (!(r.left < r.right && r.top < r.bottom)) continue;
    const auto i = static_cast<std::uint32_t>(index.rects.size());
    index.rects.push_back(r);
    index.members.push_back(region.member_id);
    for (std::int32_t cy = r.top >> 8; cy <= (r.bottom - 1) >> 8; ++cy) {
      for (std::int32_t cx = r.left >> 8; cx <= (r.right - 1) >> 8; ++cx)
        index.cells[cell_key(cx, cy)].push_back(i);
    }
  }
  return index;
}

bool overlay_point_in_rects(const OverlayHitIndex& index, std::int32_t x, std::int32_t y) {
  const auto* cell = cell_of(index, x, y);
  if (!cell) return false;
  return std::any_of(cell->begin(), cell->end(),
                     [&](std::uint32_t i) { return index.rects[i].contains(x, y); });
}

std::optional<std::uint64_t> overlay_index_member(const OverlayHitIndex& index, std::int32_t x,
                                                  std::int32_t y) {
  const auto* cell = cell_of(index, x, y);
  if (!cell) return std::nullopt;
  for (std::uint32_t i : *cell) {
    if (!index.members[i] && index.rects[i].contains(x, y)) return std::nullopt;
  }
  for (auto it = cell->rbegin(); it != cell->rend(); ++it) {
    if (index.members[*it] && index.rects[*it].contains(x, y)) return index.members[*it];
  }
  return std::nullopt;
}

}  // namespace nolu
