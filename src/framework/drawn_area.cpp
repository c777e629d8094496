#include "framework/drawn_area.h"

#include <algorithm>
#include <cstring>

namespace nolu::framework {

namespace {

// Appends a run, joining it to the last one when they touch.
void append_run(std::vector<DrawnRun>& row, DrawnRun run) {
  if (run.left >= run.right) return;
  if (!row.empty() && row.back().right >= run.left) {
    row.back().right = std::max(row.back().right, run.right);
    return;
  }
  row.push_back(run);
}

// A pixel is drawn exactly when the top bit of its alpha is set.
static_assert(kDrawnAlpha == 128);
constexpr std::uint32_t kDrawnBit = 0x80000000u;

bool drawn_at(const std::uint8_t* line, int x) {
  std::uint32_t pixel;
  std::memcpy(&pixel, line + 4 * static_cast<std::size_t>(x), sizeof pixel);
  return (pixel & kDrawnBit) != 0;
}

// The first pixel from x on (up to right) whose state is not `drawn`. Whole
// windows are read after each frame, mostly alike: eight pixels at a time.
int next_change(const std::uint8_t* line, int x, int right, bool drawn) {
  for (; x + 8 <= right; x += 8) {
    std::uint32_t block[8];
    std::memcpy(block, line + 4 * static_cast<std::size_t>(x), sizeof block);
    std::uint32_t any = 0, all = kDrawnBit;
    for (std::uint32_t pixel : block) any |= pixel, all &= pixel;
    if (drawn ? (all & kDrawnBit) == 0 : (any & kDrawnBit) != 0) break;
  }
  while (x < right && drawn_at(line, x) == drawn) ++x;
  return x;
}

// The row's runs with [left, right) read again from the line.
std::vector<DrawnRun> spliced_row(const std::vector<DrawnRun>& row, const std::uint8_t* line, int left,
                                  int right) {
  std::vector<DrawnRun> out;
  out.reserve(row.size() + 2);
  for (const DrawnRun& run : row) append_run(out, {run.left, std::min(run.right, left)});
  for (int x = next_change(line, left, right, false); x < right;) {
    const int end = next_change(line, x, right, true);
    append_run(out, {x, end});
    x = next_change(line, end, right, false);
  }
  for (const DrawnRun& run : row) append_run(out, {std::max(run.left, right), run.right});
  return out;
}

}  // namespace

void reset_drawn_area(DrawnArea& area, int width, int height) {
  area.width = std::max(width, 0);
  area.height = std::max(height, 0);
  area.rows.assign(static_cast<std::size_t>(area.height), {});
}

void read_drawn_pixels(DrawnArea& area, const AlphaPixels& pixels, PhysicalRect changed) {
  if (!pixels.bits) return;
  const int left = std::max(changed.x, 0);
  const int top = std::max(changed.y, 0);
  const int right = std::min({changed.x + changed.width, area.width, pixels.width});
  const int bottom = std::min({changed.y + changed.height, area.height, pixels.height});
  if (left >= right) return;
  for (int y = top; y < bottom; ++y) {
    std::vector<DrawnRun>& row = area.rows[static_cast<std::size_t>(y)];
    row = spliced_row(row, pixels.bits + static_cast<std::size_t>(y) * pixels.bytes_per_line, left, right);
  }
}

std::vector<PhysicalRect> drawn_rectangles(const DrawnArea& area) {
  std::vector<PhysicalRect> out;
  std::size_t band = 0;  // where the rectangles of the row above begin
  for (int y = 0; y < area.height; ++y) {
    const std::vector<DrawnRun>& row = area.rows[static_cast<std::size_t>(y)];
    if (y > 0 && !row.empty() && row == area.rows[static_cast<std::size_t>(y) - 1]) {
      for (std::size_t i = band; i < out.size(); ++i) ++out[i].height;
      continue;
    }
    band = out.size();
    for (const DrawnRun& run : row) out.push_back({run.left, y, run.right - run.left, 1});
  }
  return out;
}

}  // namespace nolu::framework
