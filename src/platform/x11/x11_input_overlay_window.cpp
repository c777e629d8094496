#include "platform/x11/x11_input_overlay_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <X11/Xcursor/Xcursor.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <xcb/xcb.h>
#undef Status

#include "platform/x11/x11_window_shape.h"

namespace nolu::platform {

namespace {

constexpr const char* kOverlayName = "DesktopPlimInput";

bool request_ok(xcb_connection_t* connection, xcb_void_cookie_t cookie) {
  xcb_generic_error_t* error = xcb_request_check(connection, cookie);
  std::free(error);
  return error == nullptr;
}

void set_string_property(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, const char* data,
                         std::uint32_t length) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, XCB_ATOM_STRING, 8, length, data);
}

}  // namespace

X11InputOverlayWindow::X11InputOverlayWindow(Display* display, std::function<std::uint32_t()> pet_window)
    : display_(display), connection_(XGetXCBConnection(display)), pet_window_(std::move(pet_window)) {
  root_ = static_cast<std::uint32_t>(DefaultRootWindow(display_));
}

X11InputOverlayWindow::~X11InputOverlayWindow() {
  if (window_ != 0) xcb_destroy_window(connection_, window_);
  if (arrow_ != 0) XFreeCursor(display_, arrow_);
  if (hand_ != 0) XFreeCursor(display_, hand_);
  xcb_flush(connection_);
}

bool X11InputOverlayWindow::create() {
  if (window_ != 0) return true;
  const xcb_window_t id = xcb_generate_id(connection_);
  // Never activated or decorated: the window manager does not see it.
  const std::uint32_t values[] = {
      1,
      XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
          XCB_EVENT_MASK_LEAVE_WINDOW,
  };
  auto cookie = xcb_create_window_checked(connection_, XCB_COPY_FROM_PARENT, id, root_, 0, 0, 1, 1, 0,
                                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                          XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
  if (!request_ok(connection_, cookie)) return false;
  window_ = id;
  set_string_property(connection_, id, XCB_ATOM_WM_NAME, kOverlayName, std::strlen(kOverlayName));
  // WM_CLASS: the instance and the class, each ended by a zero byte.
  const std::string wm_class = std::string(kOverlayName) + '\0' + kOverlayName + '\0';
  set_string_property(connection_, id, XCB_ATOM_WM_CLASS, wm_class.data(),
                      static_cast<std::uint32_t>(wm_class.size()));
  // Nothing takes the pointer until the first shape arrives.
  (void)set_x11_input_shape(connection_, id, {});
  arrow_ = XcursorLibraryLoadCursor(display_, "left_ptr");
  hand_ = XcursorLibraryLoadCursor(display_, "hand2");
  xcb_flush(connection_);
  return true;
}

void X11InputOverlayWindow::place(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) {
  if (window_ == 0) return;
  const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                  std::max<std::uint32_t>(1, std::min<std::uint32_t>(width, 0xffff)),
                                  std::max<std::uint32_t>(1, std::min<std::uint32_t>(height, 0xffff))};
  xcb_configure_window(
      connection_, window_,
      XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
  xcb_flush(connection_);
}

bool X11InputOverlayWindow::set_input_shape(const std::vector<ShapeRect>& rects) {
  return window_ != 0 && set_x11_input_shape(connection_, window_, rects).ok();
}

void X11InputOverlayWindow::show() {
  if (window_ == 0) return;
  xcb_map_window(connection_, window_);
  shown_ = true;
  stack_above(pet_frame());
  xcb_flush(connection_);
}

void X11InputOverlayWindow::hide() {
  if (window_ == 0) return;
  xcb_unmap_window(connection_, window_);
  shown_ = false;
  xcb_flush(connection_);
}

void X11InputOverlayWindow::set_cursor(OverlayCursor cursor) {
  if (window_ == 0) return;
  const std::uint32_t value = static_cast<std::uint32_t>(cursor == OverlayCursor::hand ? hand_ : arrow_);
  xcb_change_window_attributes(connection_, window_, XCB_CW_CURSOR, &value);
  xcb_flush(connection_);
}

void X11InputOverlayWindow::keep_above(std::uint32_t pet_frame, const std::vector<std::uint64_t>& stacking) {
  if (window_ == 0 || !shown_ || pet_frame == 0) return;
  for (std::size_t i = 0; i + 1 < stacking.size(); ++i) {
    if (stacking[i] == pet_frame) {
      if (stacking[i + 1] == window_) return;
      break;
    }
  }
  stack_above(pet_frame);
  xcb_flush(connection_);
}

std::uint32_t X11InputOverlayWindow::pet_frame() const {
  xcb_window_t window = pet_window_ ? pet_window_() : 0;
  // Up the tree to the root's child: the window manager's frame, or the pet window itself.
  for (int depth = 0; window != 0 && depth < 16; ++depth) {
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr);
    if (!tree) return 0;
    const xcb_window_t parent = tree->parent;
    std::free(tree);
    if (parent == root_ || parent == 0) return window;
    window = parent;
  }
  return 0;
}

void X11InputOverlayWindow::stack_above(std::uint32_t frame) {
  if (frame == 0) {
    const std::uint32_t top[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, top);
    return;
  }
  const std::uint32_t values[] = {frame, XCB_STACK_MODE_ABOVE};
  auto cookie = xcb_configure_window_checked(
      connection_, window_, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
  // A frame that went away meanwhile: on top of everything, until the next stacking change.
  if (!request_ok(connection_, cookie)) {
    const std::uint32_t top[] = {XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection_, window_, XCB_CONFIG_WINDOW_STACK_MODE, top);
  }
}

std::optional<OverlayPointerEvent> X11InputOverlayWindow::decode(const void* raw, std::uint32_t window) {
  if (window == 0) return std::nullopt;
  const auto* event = static_cast<const xcb_generic_event_t*>(raw);
  OverlayPointerEvent out;
  switch (event->response_type & 0x7f) {
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto* e = reinterpret_cast<const xcb_button_press_event_t*>(event);
      if (e->event != window) return std::nullopt;
      out.kind = (event->response_type & 0x7f) == XCB_BUTTON_PRESS ? OverlayPointerEvent::Kind::press
                                                                   : OverlayPointerEvent::Kind::release;
      out.button = e->detail;
      out.x = e->root_x;
      out.y = e->root_y;
      return out;
    }
    case XCB_MOTION_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_motion_notify_event_t*>(event);
      if (e->event != window) return std::nullopt;
      out.kind = OverlayPointerEvent::Kind::move;
      out.x = e->root_x;
      out.y = e->root_y;
      return out;
    }
    case XCB_LEAVE_NOTIFY: {
      const auto* e = reinterpret_cast<const xcb_leave_notify_event_t*>(event);
      if (e->event != window) return std::nullopt;
      out.kind = OverlayPointerEvent::Kind::leave;
      out.x = e->root_x;
      out.y = e->root_y;
      return out;
    }
    default:
      return std::nullopt;
  }
}

}  // namespace nolu::platform
