#include "platform/x11/x11_active_window_source.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include <xcb/xcb.h>

#include "platform/x11/x11_connection.h"
#include "platform/x11/xcb_freed.h"
#include "platform/x11/xcb_reply.h"

namespace nolu::platform {

namespace {

// WM_CLASS holds the instance and the class, each ending with a zero byte.
std::string class_part(const char* data, int length) {
  const auto* end = data + length;
  const auto* instance_end = static_cast<const char*>(std::memchr(data, '\0', length));
  if (!instance_end || instance_end + 1 >= end) return {};
  const char* start = instance_end + 1;
  const auto* class_end = static_cast<const char*>(std::memchr(start, '\0', end - start));
  return std::string(start, class_end ? class_end : end);
}

class X11ActiveWindowSource : public ActiveWindowSource {
 public:
  X11ActiveWindowSource(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t active_atom)
      : connection_(connection), root_(root), active_atom_(active_atom) {}
  ~X11ActiveWindowSource() override { xcb_disconnect(connection_); }

  ActiveWindow active_window() override {
    Freed reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, active_atom_, XCB_ATOM_WINDOW, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.value) < 4) return {};
    ActiveWindow active;
    active.window = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.value));
    if (active.window == 0) return {};
    // The window may be gone by now: its class is then unknown, the window stays.
    Freed wm_class(
        xcb_get_property_reply(connection_,
                               xcb_get_property(connection_, 0, static_cast<xcb_window_t>(active.window),
                                                XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
                               nullptr));
    if (wm_class && wm_class->format == 8)
      active.class_name = class_part(static_cast<const char*>(xcb_get_property_value(wm_class.value)),
                                     xcb_get_property_value_length(wm_class.value));
    return active;
  }

  int notice_descriptor() const override { return xcb_get_file_descriptor(connection_); }

  Result<bool> take_notices() override {
    bool changed = false;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
      Freed event(raw);
      if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) continue;
      const auto* notice = reinterpret_cast<const xcb_property_notify_event_t*>(event.value);
      if (notice->window == root_ && notice->atom == active_atom_) changed = true;
    }
    if (xcb_connection_has_error(connection_))
      return fail("ConnectionLost(\"the X server closed the connection\")");
    return changed;
  }

 private:
  xcb_connection_t* connection_;
  xcb_window_t root_;
  xcb_atom_t active_atom_;
};

}  // namespace

Result<std::unique_ptr<ActiveWindowSource>> open_x11_active_window_source(std::string display_name) {
  auto opened = open_x11_connection(display_name);
  if (!opened) return fail(opened.error());
  xcb_connection_t* connection = opened.value().get();
  const xcb_window_t root = opened.value().screen()->root;
  const xcb_atom_t active_atom = intern_atom(connection, "_NET_ACTIVE_WINDOW");
  if (active_atom == XCB_ATOM_NONE) return fail("SetupFailed(\"no _NET_ACTIVE_WINDOW atom\")");
  const std::uint32_t mask[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, mask);
  xcb_flush(connection);
  return std::unique_ptr<ActiveWindowSource>(
      std::make_unique<X11ActiveWindowSource>(opened.value().release(), root, active_atom));
}

}  // namespace nolu::platform
