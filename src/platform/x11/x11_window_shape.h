#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/result.h"
#include "platform/input_overlay_window.h"

struct xcb_connection_t;

namespace nolu::platform {

/// Cuts the window's bounding shape (what it draws and where it can take the
/// pointer) to the rects, relative to the window; none gives the whole window
/// back, an empty list leaves nothing. Coordinates beyond X's 16 bits are
/// clamped. Fails when the server refuses (the window is gone).
Status set_x11_bounding_shape(xcb_connection_t* connection, std::uint32_t window,
                              const std::optional<std::vector<ShapeRect>>& rects);

/// The same, sent without waiting for the server's word: for shapes that
/// follow every paint, where a round trip each time would cost more than a
/// lost one (its window is going away).
void send_x11_bounding_shape(xcb_connection_t* connection, std::uint32_t window,
                             const std::optional<std::vector<ShapeRect>>& rects);

/// The same for the input shape alone.
Status set_x11_input_shape(xcb_connection_t* connection, std::uint32_t window,
                           const std::vector<ShapeRect>& rects);

/// Where a window takes the pointer: its input shape cut to the rects, or
/// none for the whole window. What it draws (its bounding shape) stays as it
/// is, and still bounds its input.
Status set_x11_input_region(xcb_connection_t* connection, std::uint32_t window,
                            const std::optional<std::vector<ShapeRect>>& rects);

}  // namespace nolu::platform
