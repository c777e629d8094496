#include "platform/x11/x11_compositor_watch.h"

#include <string>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include "platform/x11/xcb_reply.h"

namespace nolu::platform {

Result<std::shared_ptr<X11CompositorWatch>> X11CompositorWatch::open(xcb_connection_t* connection, int screen) {
  return open_selection(connection, screen, "_NET_WM_CM_S" + std::to_string(screen));
}

Result<std::shared_ptr<X11CompositorWatch>> X11CompositorWatch::open_selection(xcb_connection_t* connection,
                                                                              int screen, const std::string& name) {
  xcb_screen_t* root_screen = screen_of(connection, screen);
  if (!root_screen) return fail("no screen " + std::to_string(screen));
  const xcb_query_extension_reply_t* fixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
  if (!fixes || !fixes->present) return fail("MissingExtension(\"XFIXES\")");
  // The server answers XFIXES requests only after a client stated its version.
  Freed version(xcb_xfixes_query_version_reply(connection, xcb_xfixes_query_version(connection, 5, 0), nullptr));
  if (!version) return fail("XFIXES version query failed");
  const xcb_atom_t selection = intern_atom(connection, name.c_str());
  if (selection == XCB_ATOM_NONE) return fail("cannot intern " + name);
  xcb_xfixes_select_selection_input(connection, root_screen->root, selection,
                                    XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                        XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
  Freed owner(xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr));
  return std::make_shared<X11CompositorWatch>(selection, fixes->first_event, owner && owner->owner != XCB_NONE);
}

bool X11CompositorWatch::handle(const void* message) {
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  if ((event->response_type & 0x7f) != first_event_ + XCB_XFIXES_SELECTION_NOTIFY) return false;
  const auto* notify = reinterpret_cast<const xcb_xfixes_selection_notify_event_t*>(event);
  if (notify->selection != selection_) return false;
  const bool now = notify->subtype == XCB_XFIXES_SELECTION_EVENT_SET_SELECTION_OWNER && notify->owner != XCB_NONE;
  return present_.exchange(now) != now;
}

}  // namespace nolu::platform
