#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "framework/result.h"
#include "platform/input_overlay_window.h"

struct xcb_connection_t;

namespace nolu::platform {

/// Cuts the window's bounding shape (what it draws and where it can take the
/// pointer) to the rects, relative to the window; none gives the whole window
/// back, an empty list leaves nothing. Coordinates beyond X's 16 bits are
/// clamped. Fails when the server refuses (the window is gone).
Status set_x11_bounding_shape(xcb_connection_t* connection, std::uint32_t window,
                              const std::optional<std::vector<ShapeRect>>& rects);

/// The same for the input shape alone.
Status set_x11_input_shape(xcb_connection_t* connection, std::uint32_t window,
                           const std::vector<ShapeRect>& rects);

/// Shapes a transparent window to the rects (none: the whole window). Under
/// a compositor the window stays whole and only its input shape is cut, so
/// it looks as drawn and lets the pointer through elsewhere; without one its
/// transparent pixels would show black, so the bounding shape is cut, which
/// cuts its input as well. `reset_other` false leaves the other shape alone,
/// for a window last shaped the same way (one request instead of two).
Status set_x11_transparent_window_shape(xcb_connection_t* connection, std::uint32_t window,
                                        const std::optional<std::vector<ShapeRect>>& rects, bool compositing,
                                        bool reset_other = true);

}  // namespace nolu::platform
