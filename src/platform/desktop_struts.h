#pragma once

#include <cstdint>
#include <vector>

#include "framework/monitor_model.h"

// Work areas from the screen-edge reservations of docks (EWMH struts), cut
// against each monitor. Pure: the X11 backend reads the struts, this decides.
namespace nolu::platform {

enum class ScreenEdge : std::uint8_t { left, right, top, bottom };

/// A dock's reservation as _NET_WM_STRUT_PARTIAL lists it: widths from each
/// screen edge, then the start and end (inclusive) of each along its edge.
struct Strut {
  std::uint32_t left = 0, right = 0, top = 0, bottom = 0;
  std::uint32_t left_start_y = 0, left_end_y = 0, right_start_y = 0, right_end_y = 0;
  std::uint32_t top_start_x = 0, top_end_x = 0, bottom_start_x = 0, bottom_end_x = 0;
  bool operator==(const Strut&) const = default;
};

/// One strip of the screen a dock keeps for itself, at one screen edge.
struct ReservedStrip {
  ScreenEdge edge = ScreenEdge::bottom;
  framework::PhysicalRect rect;
  bool operator==(const ReservedStrip&) const = default;
};

/// The older _NET_WM_STRUT: whole screen edges.
Strut full_edge_strut(std::uint32_t left, std::uint32_t right, std::uint32_t top, std::uint32_t bottom,
                      int screen_width, int screen_height);

/// The strips of one strut on a screen of that size; widths of 0 keep nothing.
std::vector<ReservedStrip> reserved_strips(const Strut& strut, int screen_width, int screen_height);

/// The monitor less every strip that reaches into it, each cut from the side
/// of the screen edge it belongs to. A strip on no part of the monitor leaves
/// it alone; the work area is never narrower than 0.
framework::PhysicalRect work_area(const framework::PhysicalRect& monitor,
                                  const std::vector<ReservedStrip>& strips);

}  // namespace nolu::platform
