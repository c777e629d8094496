#include "platform/x11/x11_window_shape.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include <xcb/shape.h>
#include <xcb/xcb.h>

namespace nolu::platform {

namespace {

std::vector<xcb_rectangle_t> x_rectangles(const std::vector<ShapeRect>& rects) {
  constexpr std::int32_t low = INT16_MIN, high = INT16_MAX;
  std::vector<xcb_rectangle_t> out;
  out.reserve(rects.size());
  for (const ShapeRect& r : rects) {
    const std::int32_t left = std::clamp(r.left, low, high), top = std::clamp(r.top, low, high);
    const std::int32_t right = std::clamp(r.right, low, high), bottom = std::clamp(r.bottom, low, high);
    if (left >= right || top >= bottom) continue;
    out.push_back(xcb_rectangle_t{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                                  static_cast<std::uint16_t>(std::min(right - left, 0xffff)),
                                  static_cast<std::uint16_t>(std::min(bottom - top, 0xffff))});
  }
  return out;
}

Status checked(xcb_connection_t* connection, xcb_void_cookie_t cookie, const char* what) {
  if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
    const int code = error->error_code;
    std::free(error);
    return fail(std::string(what) + " failed: X error " + std::to_string(code));
  }
  return ok_status();
}

xcb_void_cookie_t send_shape(xcb_connection_t* connection, std::uint32_t window, xcb_shape_kind_t kind,
                             const std::optional<std::vector<ShapeRect>>& rects, bool wait) {
  if (!rects) {
    return wait ? xcb_shape_mask_checked(connection, XCB_SHAPE_SO_SET, kind, window, 0, 0, XCB_NONE)
                   : xcb_shape_mask(connection, XCB_SHAPE_SO_SET, kind, window, 0, 0, XCB_NONE);
  }
  const std::vector<xcb_rectangle_t> list = x_rectangles(*rects);
  const auto count = static_cast<std::uint32_t>(list.size());
  return wait ? xcb_shape_rectangles_checked(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window,
                                             0, 0, count, list.data())
              : xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                                     count, list.data());
}

Status set_shape(xcb_connection_t* connection, std::uint32_t window, xcb_shape_kind_t kind,
                 const std::optional<std::vector<ShapeRect>>& rects) {
  if (window == 0) return fail("no native window");
  return checked(connection, send_shape(connection, window, kind, rects, true),
                 rects ? "ShapeRectangles" : "ShapeMask");
}

}  // namespace

Status set_x11_bounding_shape(xcb_connection_t* connection, std::uint32_t window,
                              const std::optional<std::vector<ShapeRect>>& rects) {
  return set_shape(connection, window, XCB_SHAPE_SK_BOUNDING, rects);
}

void send_x11_bounding_shape(xcb_connection_t* connection, std::uint32_t window,
                             const std::optional<std::vector<ShapeRect>>& rects) {
  if (window == 0) return;
  (void)send_shape(connection, window, XCB_SHAPE_SK_BOUNDING, rects, false);
  xcb_flush(connection);
}

Status set_x11_input_shape(xcb_connection_t* connection, std::uint32_t window,
                           const std::vector<ShapeRect>& rects) {
  return set_shape(connection, window, XCB_SHAPE_SK_INPUT, rects);
}

Status set_x11_input_region(xcb_connection_t* connection, std::uint32_t window,
                            const std::optional<std::vector<ShapeRect>>& rects) {
  return set_shape(connection, window, XCB_SHAPE_SK_INPUT, rects);
}

}  // namespace nolu::platform
