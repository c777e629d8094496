#include "platform/x11/x11_desktop_source.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include <xcb/res.h>
#include <xcb/xcb.h>

#include "platform/x11/x11_connection.h"
#include "platform/x11/xcb_reply.h"

namespace nolu::platform {

namespace {

// Takes a reply with its error, if any, so that no error lands in the event
// queue that nobody reads on this connection.
template <class Reply, class Cookie, class Getter>
Freed<Reply> take(xcb_connection_t* connection, Getter getter, Cookie cookie) {
  xcb_generic_error_t* error = nullptr;
  Freed<Reply> reply(getter(connection, cookie, &error));
  std::free(error);
  return reply;
}

Freed<xcb_get_property_reply_t> take_property(xcb_connection_t* connection,
                                              xcb_get_property_cookie_t cookie) {
  return take<xcb_get_property_reply_t>(connection, xcb_get_property_reply, cookie);
}

// The 32-bit values of a property reply.
std::vector<std::uint32_t> cardinals(const Freed<xcb_get_property_reply_t>& reply) {
  if (!reply || reply->format != 32) return {};
  const auto* values = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  const int count = xcb_get_property_value_length(reply.get()) / 4;
  return std::vector<std::uint32_t>(values, values + count);
}

// WM_CLASS holds the instance and the class, each ending with a zero byte.
std::optional<std::string> class_part(const Freed<xcb_get_property_reply_t>& reply) {
  if (!reply || reply->format != 8) return std::nullopt;
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  const int length = xcb_get_property_value_length(reply.get());
  const char* end = data + length;
  const auto* instance_end = static_cast<const char*>(std::memchr(data, '\0', length));
  if (!instance_end || instance_end + 1 >= end) return std::nullopt;
  const char* start = instance_end + 1;
  const auto* class_end = static_cast<const char*>(std::memchr(start, '\0', end - start));
  return std::string(start, class_end ? class_end : end);
}

enum Atom : std::size_t {
  client_list,
  strut_partial,
  strut,
  active_window_atom,
  wm_pid,
  window_type,
  type_desktop,
  type_dock,
  type_menu,
  type_popup_menu,
  type_dropdown_menu,
  type_tooltip,
  type_notification,
  type_combo,
  type_dnd,
  wm_state,
  state_hidden,
  frame_extents,
  atom_count,
};

constexpr std::array<const char*, atom_count> kAtomNames = {
    "_NET_CLIENT_LIST",
    "_NET_WM_STRUT_PARTIAL",
    "_NET_WM_STRUT",
    "_NET_ACTIVE_WINDOW",
    "_NET_WM_PID",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_DND",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_FRAME_EXTENTS",
};

// What this connection hears of the root and of every client it reads: their
// properties, and windows mapped, moved, restacked, resized or gone.
constexpr std::uint32_t kRootEvents =
    XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
constexpr std::uint32_t kClientEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;

// The native input overlay counts as passive whatever its type says.
constexpr char kOverlayClass[] = "DesktopPlimInput";

// The pid requests of one window: _NET_WM_PID, and the X-Resource answer for
// the client that made the window when the extension is there.
struct PidCookies {
  xcb_get_property_cookie_t property{};
  std::optional<xcb_res_query_client_ids_cookie_t> resource;
};

class X11DesktopSource : public DesktopSource {
 public:
  X11DesktopSource(xcb_connection_t* connection, xcb_window_t root, std::array<xcb_atom_t, atom_count> atoms,
                   bool has_resource_extension)
      : connection_(connection), root_(root), atoms_(atoms), has_res_(has_resource_extension) {
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &kRootEvents);
    xcb_flush(connection_);
  }
  ~X11DesktopSource() override { xcb_disconnect(connection_); }

  // The events are read only here: when a caller asks, or when a watcher of the
  // descriptor hears of them (they wait in the connection until then).
  DesktopChanges take_changes() override {
    std::lock_guard lock(mutex_);
    DesktopChanges changes{first_, first_};
    first_ = false;
    while (Freed<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) note(*event.get(), changes);
    if (xcb_connection_has_error(connection_)) changes = {};
    return changes;
  }

  std::vector<ReservedStrip> reserved_strips() override {
    std::lock_guard lock(mutex_);
    auto geometry_cookie = xcb_get_geometry(connection_, root_);
    auto clients_cookie =
        xcb_get_property(connection_, 0, root_, atoms_[client_list], XCB_ATOM_WINDOW, 0, 4096);
    auto geometry = take<xcb_get_geometry_reply_t>(connection_, xcb_get_geometry_reply, geometry_cookie);
    const std::vector<std::uint32_t> clients = cardinals(take_property(connection_, clients_cookie));
    ++round_trips_;
    if (!geometry) return {};

    watch(clients);
    std::vector<std::pair<xcb_get_property_cookie_t, xcb_get_property_cookie_t>> cookies;
    cookies.reserve(clients.size());
    for (std::uint32_t client : clients)
      cookies.emplace_back(
          xcb_get_property(connection_, 0, client, atoms_[strut_partial], XCB_ATOM_CARDINAL, 0, 12),
          xcb_get_property(connection_, 0, client, atoms_[strut], XCB_ATOM_CARDINAL, 0, 4));
    std::vector<ReservedStrip> strips;
    for (const auto& [partial_cookie, full_cookie] : cookies) {
      const std::vector<std::uint32_t> partial = cardinals(take_property(connection_, partial_cookie));
      const std::vector<std::uint32_t> full = cardinals(take_property(connection_, full_cookie));
      std::optional<Strut> found;
      if (partial.size() >= 12) {
        found = Strut{partial[0], partial[1], partial[2], partial[3], partial[4],  partial[5],
                      partial[6], partial[7], partial[8], partial[9], partial[10], partial[11]};
      } else if (full.size() >= 4) {
        found = full_edge_strut(full[0], full[1], full[2], full[3], geometry->width, geometry->height);
      }
      if (!found) continue;
      for (ReservedStrip& s : platform::reserved_strips(*found, geometry->width, geometry->height))
        strips.push_back(s);
    }
    if (!cookies.empty()) ++round_trips_;
    return strips;
  }

  ForegroundFacts foreground() override {
    std::lock_guard lock(mutex_);
    ForegroundFacts facts;
    facts.window = read_active_window();
    if (facts.window == 0) return facts;
    const auto window = static_cast<xcb_window_t>(facts.window);
    watch_one(window);

    auto class_cookie = xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256);
    PidCookies pid_cookies = ask_pid(window);
    auto transient_cookie =
        xcb_get_property(connection_, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    auto type_cookie = xcb_get_property(connection_, 0, window, atoms_[window_type], XCB_ATOM_ATOM, 0, 32);
    auto state_cookie = xcb_get_property(connection_, 0, window, atoms_[wm_state], XCB_ATOM_ATOM, 0, 32);
    auto extents_cookie =
        xcb_get_property(connection_, 0, window, atoms_[frame_extents], XCB_ATOM_CARDINAL, 0, 4);
    auto attributes_cookie = xcb_get_window_attributes(connection_, window);
    auto geometry_cookie = xcb_get_geometry(connection_, window);
    auto origin_cookie = xcb_translate_coordinates(connection_, window, root_, 0, 0);

    facts.class_name = class_part(take_property(connection_, class_cookie));
    facts.pid = take_pid(pid_cookies);
    const std::vector<std::uint32_t> transient = cardinals(take_property(connection_, transient_cookie));
    const std::vector<std::uint32_t> types = cardinals(take_property(connection_, type_cookie));
    const std::vector<std::uint32_t> states = cardinals(take_property(connection_, state_cookie));
    const std::vector<std::uint32_t> extents = cardinals(take_property(connection_, extents_cookie));
    auto attributes = take<xcb_get_window_attributes_reply_t>(connection_, xcb_get_window_attributes_reply,
                                                              attributes_cookie);
    auto geometry = take<xcb_get_geometry_reply_t>(connection_, xcb_get_geometry_reply, geometry_cookie);
    auto origin =
        take<xcb_translate_coordinates_reply_t>(connection_, xcb_translate_coordinates_reply, origin_cookie);
    ++round_trips_;

    for (std::uint32_t type : types) {
      if (type == atoms_[type_desktop]) facts.desktop = true;
      for (Atom passive : {type_dock, type_menu, type_popup_menu, type_dropdown_menu, type_tooltip,
                           type_notification, type_combo, type_dnd})
        if (type == atoms_[passive]) facts.passive = true;
    }
    if (facts.class_name == kOverlayClass) facts.passive = true;
    bool state_hidden_set = false;
    for (std::uint32_t state : states) state_hidden_set = state_hidden_set || state == atoms_[state_hidden];
    facts.hidden = !attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE || state_hidden_set;
    std::array<std::uint32_t, 4> frame{};  // left, right, top, bottom
    if (extents.size() >= 4) std::copy_n(extents.begin(), 4, frame.begin());
    facts.chrome = frame[0] || frame[1] || frame[2] || frame[3];
    if (geometry && origin) {
      const int border = geometry->border_width;
      facts.bounds =
          framework::PhysicalRect{origin->dst_x - border - static_cast<int>(frame[0]),
                                  origin->dst_y - border - static_cast<int>(frame[2]),
                                  geometry->width + 2 * border + static_cast<int>(frame[0] + frame[1]),
                                  geometry->height + 2 * border + static_cast<int>(frame[2] + frame[3])};
    }

    facts.owner = facts.window;
    facts.owner_pid = facts.pid;
    if (!transient.empty() && transient[0] != 0 && transient[0] != window) {
      watch_one(transient[0]);
      facts.owner = transient[0];
      facts.owner_pid = take_pid(ask_pid(transient[0]));
      ++round_trips_;
    }
    return facts;
  }

  std::uint64_t active_window() override {
    std::lock_guard lock(mutex_);
    return read_active_window();
  }

  WindowPresence window_presence(std::uint64_t window) override {
    std::lock_guard lock(mutex_);
    const auto id = static_cast<xcb_window_t>(window);
    auto attributes_cookie = xcb_get_window_attributes(connection_, id);
    PidCookies pid_cookies = ask_pid(id);
    auto attributes = take<xcb_get_window_attributes_reply_t>(connection_, xcb_get_window_attributes_reply,
                                                              attributes_cookie);
    WindowPresence presence;
    presence.pid = take_pid(pid_cookies);
    presence.shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    ++round_trips_;
    return presence;
  }

  bool request_activation(std::uint64_t window) override {
    std::lock_guard lock(mutex_);
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = static_cast<xcb_window_t>(window);
    message.type = atoms_[active_window_atom];
    // Source 2 (a pager, acting for the user): the window manager's focus
    // stealing rules are for programs that take the focus, not give it back.
    message.data.data32[0] = 2;
    message.data.data32[1] = XCB_CURRENT_TIME;
    auto cookie = xcb_send_event_checked(
        connection_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&message));
    Freed<xcb_generic_error_t> error(xcb_request_check(connection_, cookie));
    ++round_trips_;
    return !error && !xcb_connection_has_error(connection_);
  }

  std::uint64_t round_trips() const override { return round_trips_.load(); }
  // A broken connection stays readable for ever: no descriptor then.
  int notice_descriptor() const override {
    return xcb_connection_has_error(connection_) ? -1 : xcb_get_file_descriptor(connection_);
  }

 private:
  // Hears a client from now on (before its facts are read, so that a change
  // after the read is heard); the clients that left the list are forgotten.
  void watch(const std::vector<std::uint32_t>& clients) {
    std::unordered_set<xcb_window_t> listed(clients.begin(), clients.end());
    for (auto it = watched_.begin(); it != watched_.end();) it = listed.count(*it) ? std::next(it) : watched_.erase(it);
    for (xcb_window_t client : listed) watch_one(client);
  }
  void watch_one(xcb_window_t window) {
    if (window == root_ || !watched_.insert(window).second) return;
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &kClientEvents);
  }

  // What one event may have changed; errors (of a watch of a window already gone) change nothing.
  void note(const xcb_generic_event_t& event, DesktopChanges& changes) const {
    switch (event.response_type & 0x7f) {
      case 0:
        return;
      case XCB_PROPERTY_NOTIFY: {
        const auto& property = reinterpret_cast<const xcb_property_notify_event_t&>(event);
        const xcb_atom_t atom = property.atom;
        if (property.window == root_) {
          changes.strips = changes.strips || atom == atoms_[client_list];
          changes.foreground = changes.foreground || atom == atoms_[active_window_atom];
          return;
        }
        changes.strips = changes.strips || atom == atoms_[strut_partial] || atom == atoms_[strut];
        changes.foreground = changes.foreground || atom == XCB_ATOM_WM_CLASS || atom == XCB_ATOM_WM_TRANSIENT_FOR ||
                             atom == atoms_[wm_pid] || atom == atoms_[window_type] || atom == atoms_[wm_state] ||
                             atom == atoms_[frame_extents];
        return;
      }
      case XCB_CONFIGURE_NOTIFY: {
        const auto& configure = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
        changes.strips = changes.strips || configure.window == root_;  // the screen's size
        changes.foreground = true;
        return;
      }
      case XCB_CREATE_NOTIFY:
      case XCB_DESTROY_NOTIFY:
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY:
      case XCB_REPARENT_NOTIFY:
      case XCB_GRAVITY_NOTIFY:
      case XCB_CIRCULATE_NOTIFY:
        changes.foreground = true;
        return;
      default:  // unknown to this reader: read everything again
        changes = {};
        return;
    }
  }

  std::uint64_t read_active_window() {
    auto cookie = xcb_get_property(connection_, 0, root_, atoms_[active_window_atom], XCB_ATOM_WINDOW, 0, 1);
    const std::vector<std::uint32_t> active = cardinals(take_property(connection_, cookie));
    ++round_trips_;
    return active.empty() ? 0 : active[0];
  }

  PidCookies ask_pid(xcb_window_t window) {
    PidCookies cookies;
    cookies.property = xcb_get_property(connection_, 0, window, atoms_[wm_pid], XCB_ATOM_CARDINAL, 0, 1);
    if (has_res_) {
      xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
      cookies.resource = xcb_res_query_client_ids(connection_, 1, &spec);
    }
    return cookies;
  }

  // _NET_WM_PID when the window names its pid, else the pid of the client
  // that created it (many programs set no _NET_WM_PID); 0 when neither is known.
  std::uint32_t take_pid(const PidCookies& cookies) {
    const std::vector<std::uint32_t> named = cardinals(take_property(connection_, cookies.property));
    std::uint32_t pid = named.empty() ? 0 : named[0];
    if (!cookies.resource) return pid;
    auto reply = take<xcb_res_query_client_ids_reply_t>(connection_, xcb_res_query_client_ids_reply,
                                                        *cookies.resource);
    if (pid != 0 || !reply) return pid;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0;
         xcb_res_client_id_value_next(&it)) {
      if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) && it.data->length >= 4)
        return *xcb_res_client_id_value_value(it.data);
    }
    return 0;
  }

  xcb_connection_t* connection_;
  xcb_window_t root_;
  std::array<xcb_atom_t, atom_count> atoms_;
  bool has_res_;
  std::mutex mutex_;
  std::atomic<std::uint64_t> round_trips_{0};
  std::unordered_set<xcb_window_t> watched_;
  bool first_ = true;
};

}  // namespace

Result<std::unique_ptr<DesktopSource>> open_x11_desktop_source(std::string display_name) {
  auto opened = open_x11_connection(display_name);
  if (!opened) return fail(opened.error());
  xcb_connection_t* connection = opened.value().get();
  const xcb_window_t root = opened.value().screen()->root;
  xcb_prefetch_extension_data(connection, &xcb_res_id);
  std::array<xcb_intern_atom_cookie_t, atom_count> cookies{};
  for (std::size_t i = 0; i < atom_count; ++i)
    cookies[i] =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(kAtomNames[i])), kAtomNames[i]);
  std::array<xcb_atom_t, atom_count> atoms{};
  for (std::size_t i = 0; i < atom_count; ++i) {
    auto reply = take<xcb_intern_atom_reply_t>(connection, xcb_intern_atom_reply, cookies[i]);
    atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    if (atoms[i] == XCB_ATOM_NONE) return fail(std::string("SetupFailed(\"no atom ") + kAtomNames[i] + "\")");
  }
  const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection, &xcb_res_id);
  return std::unique_ptr<DesktopSource>(
      std::make_unique<X11DesktopSource>(opened.value().release(), root, atoms, res && res->present));
}

}  // namespace nolu::platform
