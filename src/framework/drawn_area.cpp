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

std::uint32_t pixel_at(const std::uint8_t* line, int x) {
  std::uint32_t pixel;
  std::memcpy(&pixel, line + 4 * static_cast<std::size_t>(x), sizeof pixel);
  return pixel;
}

// The row's runs with [left, right) read again from the line.
std::vector<DrawnRun> spliced_row(const std::vector<DrawnRun>& row, const std::uint8_t* line, int left,
                                  int right) {
  std::vector<DrawnRun> out;
  out.reserve(row.size() + 2);
  for (const DrawnRun& run : row) append_run(out, {run.left, std::min(run.right, left)});
  int start = -1;
  for (int x = left; x < right; ++x) {
    const bool drawn = (pixel_at(line, x) >> 24) >= kDrawnAlpha;
    if (drawn && start < 0) start = x;
    if (!drawn && start >= 0) {
      append_run(out, {start, x});
      start = -1;
    }
  }
  if (start >= 0) append_run(out, {start, right});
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
