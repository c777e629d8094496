#pragma once

// Which pixels of a transparent window are drawn, kept row by row, and the
// rectangles that cover them: the window's shape where nothing blends its
// alpha with what lies below.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/monitor_model.h"

namespace nolu::framework {

/// A pixel counts as drawn from this alpha on (of 255): at least half opaque.
inline constexpr std::uint32_t kDrawnAlpha = 128;

/// A window's pixels as its software copy holds them: 32-bit words with the
/// alpha in the top byte, `bytes_per_line` apart.
struct AlphaPixels {
  const std::uint8_t* bits = nullptr;
  std::size_t bytes_per_line = 0;
  int width = 0;
  int height = 0;
};

/// Drawn pixels [left, right) of one row.
struct DrawnRun {
  int left = 0;
  int right = 0;
  bool operator==(const DrawnRun&) const = default;
};

struct DrawnArea {
  int width = 0;
  int height = 0;
  std::vector<std::vector<DrawnRun>> rows;  // sorted, apart from each other
};

/// Makes the area that size with nothing drawn.
void reset_drawn_area(DrawnArea& area, int width, int height);

/// Reads the pixels of `changed` again (clipped to the area and the pixels);
/// what each row holds outside it stays.
void read_drawn_pixels(DrawnArea& area, const AlphaPixels& pixels, PhysicalRect changed);

/// Rectangles covering exactly the drawn pixels, top to bottom; rows drawn
/// alike one under the other share their rectangles.
std::vector<PhysicalRect> drawn_rectangles(const DrawnArea& area);

}  // namespace nolu::framework
