#pragma once

#include <cstdint>
#include <optional>

#include "lib/commands/payload_records.h"
#include "lib/input/input_events.h"

namespace nolu {

/// A region in physical pixels relative to the window's origin: left and top
/// rounded down, right and bottom up, each saturated to 32 bits (NaN gives 0).
/// Empty or inverted results are possible.
ScreenRect region_pixel_edges(const MainHitRegion& region, double scale);

/// The same, cut to the window (0..width, 0..height); none when nothing is left.
std::optional<ScreenRect> region_pixels_in_window(const MainHitRegion& region, double scale,
                                                  std::uint32_t width, std::uint32_t height);

}  // namespace nolu
