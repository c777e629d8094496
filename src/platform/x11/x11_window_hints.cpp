#include "platform/x11/x11_window_hints.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <QEvent>
#include <QGuiApplication>
#include <QInputEvent>
#include <QWindow>

namespace nolu::platform {

namespace {

xcb_atom_t intern(xcb_connection_t* connection, const char* name) {
  auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  if (!reply) return XCB_ATOM_NONE;
  xcb_atom_t atom = reply->atom;
  free(reply);
  return atom;
}

xcb_connection_t* x11_connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The X server time of the user's last press in one of the program's windows; 0 before any.
std::atomic<std::uint32_t> last_user_input_time{0};

// Input events carry the X server time of their X event as their timestamp.
class UserInputWatch : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::TouchBegin:
      case QEvent::TabletPress:
        // An event the program made itself carries no time.
        if (const auto time = static_cast<QInputEvent*>(event)->timestamp(); time != 0)
          last_user_input_time.store(static_cast<std::uint32_t>(time), std::memory_order_relaxed);
        break;
      default:
        break;
    }
    return QObject::eventFilter(watched, event);
  }
};

// A request to the window manager about one of its windows.
void send_to_window_manager(xcb_connection_t* connection, xcb_window_t id, xcb_atom_t type,
                            std::initializer_list<std::uint32_t> data) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = type;
  std::size_t i = 0;
  for (std::uint32_t value : data) message.data.data32[i++] = value;
  xcb_send_event(connection, 0, screen->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
}

// Adds or removes _NET_WM_STATE atoms: written to the property before the window is mapped, asked of
// the window manager afterwards (it owns the property then).
void set_wm_states(xcb_connection_t* connection, QWindow* window, std::initializer_list<const char*> names,
                   bool on) {
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t state = intern(connection, "_NET_WM_STATE");
  std::vector<xcb_atom_t> atoms;
  for (const char* name : names) atoms.push_back(intern(connection, name));
  if (window->isVisible()) {
    // _NET_WM_STATE_ADD / _REMOVE, up to two states, from a normal application.
    send_to_window_manager(connection, id, state,
                           {on ? 1u : 0u, atoms[0], atoms.size() > 1 ? atoms[1] : 0u, 1u});
    return;
  }
  std::vector<xcb_atom_t> current;
  auto cookie = xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 64);
  if (auto* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
    auto* values = static_cast<xcb_atom_t*>(xcb_get_property_value(reply));
    current.assign(values, values + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
    free(reply);
  }
  for (xcb_atom_t atom : atoms) std::erase(current, atom);
  if (on) current.insert(current.end(), atoms.begin(), atoms.end());
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                      static_cast<uint32_t>(current.size()), current.data());
}

std::uint32_t current_desktop(xcb_connection_t* connection) {
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  auto cookie = xcb_get_property(connection, 0, screen->root, intern(connection, "_NET_CURRENT_DESKTOP"),
                                 XCB_ATOM_CARDINAL, 0, 1);
  std::uint32_t desktop = 0;
  if (auto* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
    if (xcb_get_property_value_length(reply) >= 4)
      desktop = *static_cast<std::uint32_t*>(xcb_get_property_value(reply));
    free(reply);
  }
  return desktop;
}

}  // namespace

void set_x11_skip_taskbar(QWindow* window, bool on) {
  xcb_connection_t* connection = x11_connection();
  if (!connection || !window) return;
  set_wm_states(connection, window, {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}, on);
  xcb_flush(connection);
}

void set_x11_all_workspaces(QWindow* window, bool on) {
  xcb_connection_t* connection = x11_connection();
  if (!connection || !window) return;
  constexpr std::uint32_t kAllDesktops = 0xffffffff;
  const auto id = static_cast<xcb_window_t>(window->winId());
  const xcb_atom_t desktop = intern(connection, "_NET_WM_DESKTOP");
  if (window->isVisible()) {
    send_to_window_manager(connection, id, desktop, {on ? kAllDesktops : current_desktop(connection), 1u});
  } else if (on) {
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1,
                        &kAllDesktops);
  } else {
    xcb_delete_property(connection, id, desktop);
  }
  set_wm_states(connection, window, {"_NET_WM_STATE_STICKY"}, on);
  xcb_flush(connection);
}

void request_x11_activation(QWindow* window, ActivationAsk ask) {
  xcb_connection_t* connection = x11_connection();
  if (!connection || !window) return;
  const xcb_atom_t active = intern(connection, "_NET_ACTIVE_WINDOW");
  const auto id = static_cast<xcb_window_t>(window->winId());
  if (ask == ActivationAsk::user) {
    // Source 2 (a pager), no timestamp, no requesting window.
    send_to_window_manager(connection, id, active, {2u, XCB_CURRENT_TIME, 0u});
  } else {
    // Source 1 (an application) with the user's last input to the program, 0 before any, and the
    // program's window that has the focus now.
    QWindow* focused = QGuiApplication::focusWindow();
    send_to_window_manager(connection, id, active,
                           {1u, last_user_input_time.load(std::memory_order_relaxed),
                            focused ? static_cast<std::uint32_t>(focused->winId()) : 0u});
  }
  xcb_flush(connection);
}

void watch_x11_user_input() {
  if (!qGuiApp || !x11_connection()) return;
  static UserInputWatch* watch = nullptr;
  if (watch) return;
  watch = new UserInputWatch(qGuiApp);
  qGuiApp->installEventFilter(watch);
}

void set_x11_popup_menu_type(QWindow* window) {
  xcb_connection_t* connection = x11_connection();
  if (!connection || !window) return;
  const xcb_atom_t popup = intern(connection, "_NET_WM_WINDOW_TYPE_POPUP_MENU");
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                      intern(connection, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &popup);
  xcb_flush(connection);
}

void set_x11_frame_click_through(QWindow* window, bool on) {
  xcb_connection_t* connection = x11_connection();
  if (!connection || !window) return;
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

}  // namespace nolu::platform
