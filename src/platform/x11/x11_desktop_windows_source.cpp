#include "platform/x11/x11_desktop_windows_source.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>

#include "platform/x11/x11_connection.h"
#include "platform/x11/xcb_reply.h"

namespace nolu::platform {

namespace {

std::vector<std::uint32_t> u32_values(xcb_get_property_reply_t* reply) {
  if (!reply || reply->format != 32) return {};
  const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
  const int count = xcb_get_property_value_length(reply) / 4;
  return std::vector<std::uint32_t>(data, data + std::max(count, 0));
}

bool contains(const std::vector<std::uint32_t>& values, xcb_atom_t atom) {
  return atom != XCB_ATOM_NONE && std::find(values.begin(), values.end(), atom) != values.end();
}

struct Atoms {
  xcb_atom_t stacking, state, above, type, dock, desktop, pid, frame_extents, workspace, popup_menu,
      dropdown_menu, menu;
};

// A window's desktop number when it is shown on every one.
constexpr std::uint32_t kAllWorkspaces = 0xffffffff;

std::vector<ScreenArea> intersections(const std::vector<ScreenArea>& a, const std::vector<ScreenArea>& b) {
  std::vector<ScreenArea> out;
  for (const ScreenArea& x : a) {
    for (const ScreenArea& y : b) {
      const ScreenArea r{std::max(x.left, y.left), std::max(x.top, y.top), std::min(x.right, y.right),
                         std::min(x.bottom, y.bottom)};
      if (r.left < r.right && r.top < r.bottom) out.push_back(r);
    }
  }
  return out;
}

std::vector<ScreenArea> shape_areas(xcb_shape_get_rectangles_reply_t* reply, std::int32_t x, std::int32_t y) {
  std::vector<ScreenArea> out;
  if (!reply) return out;
  const xcb_rectangle_t* r = xcb_shape_get_rectangles_rectangles(reply);
  const int count = xcb_shape_get_rectangles_rectangles_length(reply);
  for (int i = 0; i < count; ++i)
    out.push_back({x + r[i].x, y + r[i].y, x + r[i].x + r[i].width, y + r[i].y + r[i].height});
  return out;
}

// The requests for one window, sent together and answered together.
struct Pending {
  xcb_window_t id = 0;
  bool managed = false;
  xcb_get_window_attributes_cookie_t attributes{};
  xcb_get_geometry_cookie_t geometry{};
  xcb_translate_coordinates_cookie_t origin{};
  xcb_get_property_cookie_t state{}, type{}, pid{}, extents{}, workspace{};
  xcb_shape_get_rectangles_cookie_t input{};
  xcb_res_query_client_ids_cookie_t client{};
};

class X11DesktopWindowsSource : public DesktopWindowsSource {
 public:
  X11DesktopWindowsSource(xcb_connection_t* connection, xcb_window_t root, bool has_shape, bool has_res)
      : connection_(connection), root_(root), has_shape_(has_shape), has_res_(has_res) {
    atoms_ = Atoms{intern_atom(connection, "_NET_CLIENT_LIST_STACKING"),
                   intern_atom(connection, "_NET_WM_STATE"),
                   intern_atom(connection, "_NET_WM_STATE_ABOVE"),
                   intern_atom(connection, "_NET_WM_WINDOW_TYPE"),
                   intern_atom(connection, "_NET_WM_WINDOW_TYPE_DOCK"),
                   intern_atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP"),
                   intern_atom(connection, "_NET_WM_PID"),
                   intern_atom(connection, "_NET_FRAME_EXTENTS"),
                   intern_atom(connection, "_NET_WM_DESKTOP"),
                   intern_atom(connection, "_NET_WM_WINDOW_TYPE_POPUP_MENU"),
                   intern_atom(connection, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"),
                   intern_atom(connection, "_NET_WM_WINDOW_TYPE_MENU")};
    if (has_shape_)
      shape_event_ = xcb_get_extension_data(connection_, &xcb_shape_id)->first_event + XCB_SHAPE_NOTIFY;
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection_);
  }
  ~X11DesktopWindowsSource() override { xcb_disconnect(connection_); }

  Result<std::vector<DesktopWindow>> read_windows() override {
    if (xcb_connection_has_error(connection_)) return fail("the display connection is lost");
    Freed stacking(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, atoms_.stacking, XCB_ATOM_WINDOW, 0, 4096),
        nullptr));
    std::vector<Pending> pending;
    for (std::uint32_t id : u32_values(stacking.get())) pending.push_back(ask(id, true));
    for (std::uint64_t id : override_redirect_candidates())
      pending.push_back(ask(static_cast<xcb_window_t>(id), false));
    std::vector<DesktopWindow> windows;
    for (Pending& p : pending) {
      if (auto window = answer(p)) windows.push_back(*window);
    }
    watch_clients(pending);
    xcb_flush(connection_);
    return windows;
  }

  Result<std::uint64_t> frame_of(std::uint64_t id) override {
    auto window = static_cast<xcb_window_t>(id);
    for (int depth = 0; depth < 16; ++depth) {
      Freed tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, window), nullptr));
      if (!tree) return fail("window " + std::to_string(id) + " not found");
      if (tree->parent == root_ || tree->parent == XCB_WINDOW_NONE) return std::uint64_t{window};
      window = tree->parent;
    }
    return fail("window " + std::to_string(id) + " nested too deep");
  }

  Result<std::vector<std::uint64_t>> stacking_order() override {
    Freed tree(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, root_), nullptr));
    if (!tree) return fail("the root window cannot be read");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return std::vector<std::uint64_t>(children, children + xcb_query_tree_children_length(tree.get()));
  }

  Result<bool> is_viewable(std::uint64_t id) override {
    const auto window = static_cast<xcb_window_t>(id);
    Freed attributes(xcb_get_window_attributes_reply(
        connection_, xcb_get_window_attributes(connection_, window), nullptr));
    if (!attributes) return fail("window " + std::to_string(id) + " not found");
    return attributes->map_state == XCB_MAP_STATE_VIEWABLE;
  }

  Result<std::vector<ScreenArea>> pointer_areas_above(std::uint64_t id) override {
    auto order = stacking_order();
    if (!order) return fail(order.error());
    const std::vector<std::uint64_t>& children = order.value();
    auto at = std::find(children.begin(), children.end(), id);
    if (at == children.end()) return std::vector<ScreenArea>{};
    struct Asked {
      xcb_get_window_attributes_cookie_t attributes;
      xcb_get_geometry_cookie_t geometry;
      xcb_shape_get_rectangles_cookie_t bounding{}, input{};
    };
    std::vector<Asked> asked;
    for (auto it = at + 1; it != children.end(); ++it) {
      const auto w = static_cast<xcb_window_t>(*it);
      Asked a{xcb_get_window_attributes(connection_, w), xcb_get_geometry(connection_, w)};
      if (has_shape_) {
        a.bounding = xcb_shape_get_rectangles(connection_, w, XCB_SHAPE_SK_BOUNDING);
        a.input = xcb_shape_get_rectangles(connection_, w, XCB_SHAPE_SK_INPUT);
      }
      asked.push_back(a);
    }
    std::vector<ScreenArea> out;
    for (Asked& a : asked) {
      Freed attributes(xcb_get_window_attributes_reply(connection_, a.attributes, nullptr));
      Freed geometry(xcb_get_geometry_reply(connection_, a.geometry, nullptr));
      Freed bounding(has_shape_ ? xcb_shape_get_rectangles_reply(connection_, a.bounding, nullptr) : nullptr);
      Freed input(has_shape_ ? xcb_shape_get_rectangles_reply(connection_, a.input, nullptr) : nullptr);
      if (!attributes || !geometry || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
      const std::int32_t border = geometry->border_width;
      if (!has_shape_) {
        out.push_back({geometry->x, geometry->y, geometry->x + geometry->width + 2 * border,
                       geometry->y + geometry->height + 2 * border});
        continue;
      }
      // Shapes are relative to the inside corner, within the border.
      const std::int32_t x = geometry->x + border, y = geometry->y + border;
      for (const ScreenArea& r :
           intersections(shape_areas(bounding.get(), x, y), shape_areas(input.get(), x, y)))
        out.push_back(r);
    }
    return out;
  }

  int notice_descriptor() const override { return xcb_get_file_descriptor(connection_); }

  Result<bool> take_notices() override {
    bool changed = false;
    while (xcb_generic_event_t* raw = xcb_poll_for_event(connection_)) {
      Freed event(raw);
      changed = changed || relevant(event.get());
    }
    if (xcb_connection_has_error(connection_)) return fail("the display connection is lost");
    return changed;
  }

 private:
  // Stacking, mapping, places, and the few properties and shapes the list depends on; not titles or user
  // times.
  bool relevant(const xcb_generic_event_t* event) const {
    const std::uint8_t type = event->response_type & 0x7f;
    switch (type) {
      case XCB_CONFIGURE_NOTIFY:
      case XCB_MAP_NOTIFY:
      case XCB_UNMAP_NOTIFY:
      case XCB_DESTROY_NOTIFY:
      case XCB_REPARENT_NOTIFY:
      case XCB_CIRCULATE_NOTIFY:
      case XCB_CREATE_NOTIFY:
        return true;
      case XCB_PROPERTY_NOTIFY: {
        const xcb_atom_t atom = reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom;
        return atom == atoms_.stacking || atom == atoms_.state || atom == atoms_.type || atom == atoms_.pid ||
               atom == atoms_.frame_extents || atom == atoms_.workspace;
      }
      default:
        return has_shape_ && type == shape_event_;
    }
  }

  std::vector<std::uint64_t> override_redirect_candidates() {
    auto order = stacking_order();
    if (!order) return {};
    std::vector<std::pair<xcb_window_t, xcb_get_window_attributes_cookie_t>> asked;
    for (std::uint64_t id : order.value()) {
      const auto w = static_cast<xcb_window_t>(id);
      asked.emplace_back(w, xcb_get_window_attributes(connection_, w));
    }
    std::vector<std::uint64_t> out;
    for (auto& [w, cookie] : asked) {
      Freed attributes(xcb_get_window_attributes_reply(connection_, cookie, nullptr));
      if (attributes && attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
        out.push_back(w);
    }
    return out;
  }

  Pending ask(xcb_window_t id, bool managed) {
    Pending p;
    p.id = id;
    p.managed = managed;
    p.attributes = xcb_get_window_attributes(connection_, id);
    p.geometry = xcb_get_geometry(connection_, id);
    p.origin = xcb_translate_coordinates(connection_, id, root_, 0, 0);
    p.state = xcb_get_property(connection_, 0, id, atoms_.state, XCB_ATOM_ATOM, 0, 64);
    p.type = xcb_get_property(connection_, 0, id, atoms_.type, XCB_ATOM_ATOM, 0, 64);
    p.pid = xcb_get_property(connection_, 0, id, atoms_.pid, XCB_ATOM_CARDINAL, 0, 1);
    p.extents = xcb_get_property(connection_, 0, id, atoms_.frame_extents, XCB_ATOM_CARDINAL, 0, 4);
    p.workspace = xcb_get_property(connection_, 0, id, atoms_.workspace, XCB_ATOM_CARDINAL, 0, 1);
    if (has_shape_) p.input = xcb_shape_get_rectangles(connection_, id, XCB_SHAPE_SK_INPUT);
    if (has_res_) {
      xcb_res_client_id_spec_t spec{id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
      p.client = xcb_res_query_client_ids(connection_, 1, &spec);
    }
    return p;
  }

  std::optional<DesktopWindow> answer(Pending& p) {
    Freed attributes(xcb_get_window_attributes_reply(connection_, p.attributes, nullptr));
    Freed geometry(xcb_get_geometry_reply(connection_, p.geometry, nullptr));
    Freed origin(xcb_translate_coordinates_reply(connection_, p.origin, nullptr));
    Freed state(xcb_get_property_reply(connection_, p.state, nullptr));
    Freed type(xcb_get_property_reply(connection_, p.type, nullptr));
    Freed pid(xcb_get_property_reply(connection_, p.pid, nullptr));
    Freed extents(xcb_get_property_reply(connection_, p.extents, nullptr));
    Freed workspace(xcb_get_property_reply(connection_, p.workspace, nullptr));
    std::optional<std::uint32_t> client_pid;
    if (has_res_) {
      Freed ids(xcb_res_query_client_ids_reply(connection_, p.client, nullptr));
      if (ids) {
        for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem > 0;
             xcb_res_client_id_value_next(&it)) {
          if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
              xcb_res_client_id_value_value_length(it.data) >= 1)
            client_pid = *xcb_res_client_id_value_value(it.data);
        }
      }
    }
    bool click_through = false;
    if (has_shape_) {
      Freed input(xcb_shape_get_rectangles_reply(connection_, p.input, nullptr));
      click_through = input && xcb_shape_get_rectangles_rectangles_length(input.get()) == 0;
    }
    // A window that went away meanwhile is left out.
    if (!attributes || !geometry || !origin) return std::nullopt;
    DesktopWindow w;
    w.id = p.id;
    const std::vector<std::uint32_t> frame = u32_values(extents.get());
    const std::int32_t fl = frame.size() == 4 ? static_cast<std::int32_t>(frame[0]) : 0;
    const std::int32_t fr = frame.size() == 4 ? static_cast<std::int32_t>(frame[1]) : 0;
    const std::int32_t ft = frame.size() == 4 ? static_cast<std::int32_t>(frame[2]) : 0;
    const std::int32_t fb = frame.size() == 4 ? static_cast<std::int32_t>(frame[3]) : 0;
    w.left = origin->dst_x - fl;
    w.top = origin->dst_y - ft;
    w.right = origin->dst_x + geometry->width + fr;
    w.bottom = origin->dst_y + geometry->height + fb;
    w.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    w.override_redirect = !p.managed;
    w.click_through = click_through;
    w.above = contains(u32_values(state.get()), atoms_.above);
    const std::vector<std::uint32_t> types = u32_values(type.get());
    w.shell = contains(types, atoms_.dock) || contains(types, atoms_.desktop);
    w.menu = w.override_redirect && (contains(types, atoms_.popup_menu) ||
                                     contains(types, atoms_.dropdown_menu) || contains(types, atoms_.menu));
    const std::vector<std::uint32_t> desktops = u32_values(workspace.get());
    w.all_workspaces = !desktops.empty() && desktops[0] == kAllWorkspaces;
    const std::vector<std::uint32_t> pids = u32_values(pid.get());
    if (!pids.empty() && pids[0] != 0) {
      w.pid = pids[0];
    } else if (client_pid) {
      w.pid = *client_pid;
    }
    return w;
  }

  // Changes of a listed window's state, type or input shape come as its own events.
  void watch_clients(const std::vector<Pending>& pending) {
    std::set<xcb_window_t> now;
    for (const Pending& p : pending) {
      if (!p.managed) continue;
      now.insert(p.id);
      if (watched_.count(p.id)) continue;
      const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
      xcb_change_window_attributes(connection_, p.id, XCB_CW_EVENT_MASK, &mask);
      if (has_shape_) xcb_shape_select_input(connection_, p.id, 1);
    }
    watched_ = std::move(now);
  }

  xcb_connection_t* connection_;
  xcb_window_t root_;
  bool has_shape_;
  bool has_res_;
  std::uint8_t shape_event_ = 0;
  Atoms atoms_{};
  std::set<xcb_window_t> watched_;
};

bool has_extension(xcb_connection_t* connection, xcb_extension_t* extension) {
  const xcb_query_extension_reply_t* reply = xcb_get_extension_data(connection, extension);
  return reply && reply->present;
}

}  // namespace

Result<std::unique_ptr<DesktopWindowsSource>> open_x11_desktop_windows_source(std::string display_name) {
  auto opened = open_x11_connection(display_name);
  if (!opened) return fail(opened.error());
  xcb_connection_t* connection = opened.value().get();
  const xcb_window_t root = opened.value().screen()->root;
  const bool has_shape = has_extension(connection, &xcb_shape_id);
  bool has_res = has_extension(connection, &xcb_res_id);
  if (has_res) {
    Freed version(xcb_res_query_version_reply(connection, xcb_res_query_version(connection, 1, 2), nullptr));
    has_res =
        version && (version->server_major > 1 || (version->server_major == 1 && version->server_minor >= 2));
  }
  return std::unique_ptr<DesktopWindowsSource>(
      std::make_unique<X11DesktopWindowsSource>(opened.value().release(), root, has_shape, has_res));
}

}  // namespace nolu::platform
