#include "framework/x11_window_hints.h"

#include <cstring>
#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWindow>

namespace nolu::framework {

namespace {

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
  auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply) return XCB_ATOM_NONE;
  xcb_atom_t atom = reply->atom;
  free(reply);
  return atom;
}

}  // namespace

void set_x11_skip_taskbar(QWindow* window, bool on) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !window) return;
  xcb_connection_t* connection = x11->connection();
  xcb_window_t id = static_cast<xcb_window_t>(window->winId());
  xcb_atom_t state = intern(connection, "_NET_WM_STATE");
  xcb_atom_t atoms[] = {intern(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                        intern(connection, "_NET_WM_STATE_SKIP_PAGER")};

  if (window->isVisible()) {
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = state;
    message.data.data32[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
    message.data.data32[1] = atoms[0];
    message.data.data32[2] = atoms[1];
    message.data.data32[3] = 1;  // from a normal application
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
  } else {
    std::vector<xcb_atom_t> current;
    auto cookie = xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 64);
    if (auto* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
      auto* values = static_cast<xcb_atom_t*>(xcb_get_property_value(reply));
      current.assign(values, values + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
      free(reply);
    }
    for (xcb_atom_t atom : atoms) std::erase(current, atom);
    if (on) current.insert(current.end(), std::begin(atoms), std::end(atoms));
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(current.size()), current.data());
  }
  xcb_flush(connection);
}

void set_x11_frame_click_through(QWindow* window, bool on) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !window) return;
  xcb_connection_t* connection = x11->connection();
  auto reply = xcb_query_tree_reply(
      connection, xcb_query_tree(connection, static_cast<xcb_window_t>(window->winId())), nullptr);
  if (!reply) return;
  const xcb_window_t frame = reply->parent;
  const bool framed = frame != XCB_WINDOW_NONE && frame != reply->root;
  free(reply);
  if (!framed) return;
  if (on) {
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED, frame,
                         0, 0, 0, nullptr);
  } else {
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, frame, 0, 0, XCB_PIXMAP_NONE);
  }
  xcb_flush(connection);
}

}  // namespace nolu::framework
