#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "lib/commands/payload_records.h"
#include "lib/input/input_events.h"

namespace nolu {

/// The overlay's input rectangles in screen pixels, with a map of 256-pixel
/// cells to the rectangles that overlap each, for hit tests on every move.
struct OverlayHitIndex {
  std::vector<ScreenRect> rects;
  std::vector<std::optional<std::uint64_t>> members;  // parallel to rects
  /// Cell (cx, cy) covers x 256·cx .. 256·cx + 255 and y likewise; its list
  /// names, in rectangle order, every rectangle overlapping it.
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;

  bool operator==(const OverlayHitIndex&) const = default;
};

/// Builds the index of the regions (page pixels) for an overlay at
/// `overlay` (screen pixels) with scale `scale`. Each rectangle is rounded
/// outwards as the window shape is and cut to the overlay, so a huge,
/// negative or NaN rectangle costs no more cells than the overlay has; empty
/// ones are left out.
OverlayHitIndex build_overlay_hit_index(const ScreenRect& overlay, double scale,
                                        const std::vector<MainHitRegion>& regions);

/// Some rectangle of the point's cell contains it.
bool overlay_point_in_rects(const OverlayHitIndex& index, std::int32_t x, std::int32_t y);

/// The member under the point: none when an own rectangle (without a member)
/// contains it; else the last member rectangle that does; none when none does.
std::optional<std::uint64_t> overlay_index_member(const OverlayHitIndex& index, std::int32_t x,
                                                  std::int32_t y);

}  // namespace nolu
