#include <algorithm>
#include <set>

#include <QGuiApplication>
#include <QWebEngineView>
#include <QWindow>

#include "base/strict_json.h"
#include "framework/app_core.h"
#include "framework/web_window.h"
#include "framework/window_options.h"

namespace nolu::framework {

namespace {

using nlohmann::json;

Result<std::string> string_arg(const json& args, const char* key) {
  auto found = args.find(key);
  if (found == args.end() || !found->is_string())
    return fail(std::string("missing string argument `") + key + "`");
  return found->get<std::string>();
}

Result<bool> bool_arg(const json& args, const char* key) {
  auto found = args.find(key);
  if (found == args.end() || !found->is_boolean())
    return fail(std::string("missing boolean argument `") + key + "`");
  return found->get<bool>();
}

std::string target_label(const PluginCall& call) {
  auto found = call.invocation.args.find("label");
  if (found != call.invocation.args.end() && found->is_string()) return found->get<std::string>();
  return call.invocation.window_label;
}

// Window commands that only read; any window may ask them of any other.
bool is_window_query(const std::string& command) {
  static const std::set<std::string> kQueries = {"current_monitor",  "inner_position", "inner_size",
                                                 "is_always_on_top", "is_closable",    "is_decorated",
                                                 "is_enabled",       "is_focused",     "is_fullscreen",
                                                 "is_maximizable",   "is_maximized",   "is_minimizable",
                                                 "is_minimized",     "is_resizable",   "is_visible",
                                                 "outer_position",   "outer_size",     "primary_monitor",
                                                 "scale_factor",     "theme",          "title"};
  return kQueries.contains(command);
}

json point_json(PhysicalPoint p) { return {{"x", p.x}, {"y", p.y}}; }
json size_json(PhysicalSize s) { return {{"width", s.width}, {"height", s.height}}; }

template <typename T>
void answer(const Responder& responder, const Result<T>& result, json (*to_json)(const T&)) {
  if (result)
    responder.resolve(to_json(result.value()));
  else
    responder.reject(result.error());
}

void answer_status(const Responder& responder, const Status& status) {
  if (status)
    responder.resolve(nullptr);
  else
    responder.reject(status.error());
}

json monitor_or_null(const std::optional<Monitor>& monitor) {
  return monitor ? monitor_to_json(*monitor) : json();
}

// A label of the configuration's windows or one that grants are meant for: a
// window a page built under it would hold that window's grants.
bool is_program_label(const AppContext& context, const std::string& label) {
  return grants_name_label(context.permissions, label) ||
         std::any_of(context.windows.begin(), context.windows.end(),
                     [&](const WindowConfig& window) { return window.label == label; });
}

}  // namespace

void handle_app_command(const PluginCall& call, const Responder& responder) {
  const auto& context = call.app.context();
  const auto& command = call.key.command;
  if (command == "version") return responder.resolve(context.version);
  if (command == "name") return responder.resolve(context.product_name);
  if (command == "identifier") return responder.resolve(context.identifier);
  // The framework stands on Qt: its version is the running Qt's.
  if (command == "framework_version") return responder.resolve(std::string(qVersion()));
  responder.reject(command_not_found_error(call.invocation.command));
}

// The "payload" member of the call's own text, parsed keeping its members' order.
static nlohmann::ordered_json ordered_payload(const Invocation& invocation, const json& payload) {
  if (invocation.args_text.empty() || payload.is_primitive()) return payload;
  auto parsed = nlohmann::ordered_json::parse(invocation.args_text, nullptr, false);
  if (!parsed.is_object() || !parsed.contains("payload")) return payload;
  return std::move(parsed["payload"]);
}

void handle_event_command(const PluginCall& call, const Responder& responder) {
  const auto& args = call.invocation.args;
  const auto& command = call.key.command;
  auto core = call.app.core();
  auto event = string_arg(args, "event");
  if (!event) return responder.reject(event.error());
  if (!is_valid_event_name(event.value())) return responder.reject(invalid_event_name_error(event.value()));
  json payload = args.contains("payload") ? args["payload"] : json();

  if (command == "emit" || command == "emit_to") {
    const AppContext& context = call.app.context();
    const std::string& sender = call.invocation.window_label;
    if (context.native_events.contains(event.value()))
      return responder.reject(native_event_error(event.value()));
    if (!may_send_page_event(context.page_event_senders, event.value(), sender))
      return responder.reject(event_not_allowed_error(event.value(), sender));
    std::optional<std::string> target;
    if (command == "emit_to") {
      auto named = string_arg(args, "target");
      if (!named) return responder.reject(named.error());
      target = named.value();
    }
    // The pages get the payload's members in the order the sending page wrote them.
    const nlohmann::ordered_json ordered = ordered_payload(call.invocation, payload);
    answer_status(
        responder,
        core->send_event(sender, target, event.value(),
                         ordered.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
    return core->deliver_to_native(event.value(), payload);
  }
  if (command == "listen" || command == "unlisten") {
    const char* id_key = command == "listen" ? "handler" : "eventId";
    auto id = args.find(id_key);
    if (id == args.end() || !id->is_number_integer())
      return responder.reject(std::string("missing integer argument `") + id_key + "`");
    if (command == "listen")
      core->listeners.listen(call.invocation.window_label, event.value(), id->get<std::int64_t>());
    else
      core->listeners.unlisten(call.invocation.window_label, id->get<std::int64_t>());
    return responder.resolve(nullptr);
  }
  responder.reject(command_not_found_error(call.invocation.command));
}

void handle_window_command(const PluginCall& call, const Responder& responder) {
  const auto& args = call.invocation.args;
  const auto& command = call.key.command;
  const AppHandle& app = call.app;
  auto core = app.core();

  if (command == "available_monitors") {
    json list = json::array();
    for (const auto& monitor : core->monitors()) list.push_back(monitor_to_json(monitor));
    return responder.resolve(list);
  }
  if (command == "monitor_from_point") {
    auto x = args.find("x"), y = args.find("y");
    if (x == args.end() || !x->is_number() || y == args.end() || !y->is_number())
      return responder.reject("missing number arguments `x` and `y`");
    auto monitors = core->monitors();
    auto* monitor = monitor_from_point(
        monitors, {static_cast<int>(x->get<double>()), static_cast<int>(y->get<double>())});
    return responder.resolve(monitor ? monitor_to_json(*monitor) : json());
  }
  if (command == "cursor_position") return responder.resolve(point_json(app.cursor_position()));
  if (command == "get_all_windows") return responder.resolve(app.window_labels());
  if (command == "create") {
    auto options = args.find("options");
    if (options == args.end()) return responder.reject("missing argument `options`");
    auto config = window_config_from_json(*options);
    if (!config) return responder.reject(config.error());
    if (is_program_label(app.context(), config.value().label))
      return responder.reject("window label \"" + config.value().label +
                              "\" is reserved for a window of the program; a page may not create it");
    auto created = app.create_window(config.value());
    if (!created) return responder.reject(created.error());
    return responder.resolve(nullptr);
  }

  std::string label = target_label(call);
  // The caller's grant covers its own window; another window only where a
  // target grant names it, so no page hides or moves a window it has no say over.
  if (!is_window_query(command) &&
      !may_steer(app.context().permissions, call.invocation.command, call.invocation.window_label, label))
    return responder.reject("command " + call.invocation.command + " not allowed on window \"" +
                            call.invocation.window_label + "\" for window \"" + label + "\"");
  WebWindow* window = core->find_window(label);
  if (!window) return responder.reject("window " + label + " not found");
  WindowHandle handle(core, label);
  QWebEngineView* view = window->view();

  if (command == "primary_monitor") {
    auto monitors = core->monitors();
    auto* primary = nolu::framework::primary_monitor(monitors);
    return responder.resolve(primary ? monitor_to_json(*primary) : json());
  }
  if (command == "current_monitor") return responder.resolve(monitor_or_null(window->current_monitor(true)));
  if (command == "scale_factor") return responder.resolve(window->scale_factor());
  if (command == "inner_position")
    return answer<PhysicalPoint>(responder, handle.inner_position(),
                                 [](const PhysicalPoint& p) { return point_json(p); });
  if (command == "outer_position")
    return answer<PhysicalPoint>(responder, handle.outer_position(),
                                 [](const PhysicalPoint& p) { return point_json(p); });
  if (command == "inner_size")
    return answer<PhysicalSize>(responder, handle.inner_size(),
                                [](const PhysicalSize& s) { return size_json(s); });
  if (command == "outer_size")
    return answer<PhysicalSize>(responder, handle.outer_size(),
                                [](const PhysicalSize& s) { return size_json(s); });
  if (command == "is_visible") return responder.resolve(view->isVisible());
  if (command == "is_focused") return responder.resolve(view->isActiveWindow());
  if (command == "is_minimized") return responder.resolve(view->isMinimized());
  if (command == "is_maximized") return responder.resolve(view->isMaximized());
  if (command == "is_fullscreen") return responder.resolve(view->isFullScreen());
  if (command == "is_always_on_top") return responder.resolve(window->config().always_on_top);
  if (command == "is_decorated") return responder.resolve(window->config().decorations);
  if (command == "is_resizable") return responder.resolve(window->config().resizable);
  if (command == "is_maximizable") return responder.resolve(window->config().maximizable);
  if (command == "is_minimizable") return responder.resolve(window->config().minimizable);
  if (command == "is_closable") return responder.resolve(window->config().closable);
  if (command == "is_enabled") return responder.resolve(view->isEnabled());
  if (command == "title") return responder.resolve(view->windowTitle().toStdString());

  if (command == "show") return answer_status(responder, handle.show());
  if (command == "hide") return answer_status(responder, handle.hide());
  if (command == "close") {
    // Answer first: the close may take the page (and its pending answers) with it.
    responder.resolve(nullptr);
    return (void)handle.close();
  }
  if (command == "minimize") return answer_status(responder, handle.minimize());
  if (command == "maximize") return answer_status(responder, handle.maximize());
  if (command == "set_focus") return answer_status(responder, handle.set_focus());
  if (command == "internal_toggle_maximize") {
    if (window->config().resizable && window->config().maximizable) {
      if (view->isMaximized())
        view->showNormal();
      else
        view->showMaximized();
    }
    return responder.resolve(nullptr);
  }
  if (command == "start_dragging") {
    bool started = view->windowHandle() && view->windowHandle()->startSystemMove();
    return started ? responder.resolve(nullptr)
                   : responder.reject("the window manager refused to move the window");
  }
  if (command == "start_resize_dragging") {
    static const std::map<std::string, Qt::Edges> edges = {{"East", Qt::RightEdge},
                                                           {"West", Qt::LeftEdge},
                                                           {"North", Qt::TopEdge},
                                                           {"South", Qt::BottomEdge},
                                                           {"NorthEast", Qt::TopEdge | Qt::RightEdge},
                                                           {"NorthWest", Qt::TopEdge | Qt::LeftEdge},
                                                           {"SouthEast", Qt::BottomEdge | Qt::RightEdge},
                                                           {"SouthWest", Qt::BottomEdge | Qt::LeftEdge}};
    auto direction = string_arg(args, "value");
    if (!direction) return responder.reject(direction.error());
    auto edge = edges.find(direction.value());
    if (edge == edges.end())
      return responder.reject("unknown resize direction \"" + direction.value() + "\"");
    bool started = view->windowHandle() && view->windowHandle()->startSystemResize(edge->second);
    return started ? responder.resolve(nullptr)
                   : responder.reject("the window manager refused to resize the window");
  }
  if (command == "set_position") {
    auto value = args.find("value");
    if (value == args.end()) return responder.reject("missing argument `value`");
    auto position = physical_position_from_json(*value, window->scale_factor());
    if (!position) return responder.reject(position.error());
    return answer_status(responder, handle.set_position(position.value()));
  }
  if (command == "set_size") {
    auto value = args.find("value");
    if (value == args.end()) return responder.reject("missing argument `value`");
    auto size = physical_size_from_json(*value, window->scale_factor());
    if (!size) return responder.reject(size.error());
    return answer_status(responder, handle.set_size(size.value()));
  }
  if (command == "set_title") {
    auto title = string_arg(args, "value");
    if (!title) return responder.reject(title.error());
    return answer_status(responder, handle.set_title(title.value()));
  }
  static const std::map<std::string, Status (WindowHandle::*)(bool) const> toggles = {
      {"set_always_on_top", &WindowHandle::set_always_on_top},
      {"set_decorations", &WindowHandle::set_decorations},
      {"set_focusable", &WindowHandle::set_focusable},
      {"set_skip_taskbar", &WindowHandle::set_skip_taskbar},
      {"set_ignore_cursor_events", &WindowHandle::set_ignore_cursor_events},
      {"set_resizable", &WindowHandle::set_resizable},
      {"set_shadow", &WindowHandle::set_shadow},
  };
  if (auto toggle = toggles.find(command); toggle != toggles.end()) {
    auto on = bool_arg(args, "value");
    if (!on) return responder.reject(on.error());
    return answer_status(responder, (handle.*(toggle->second))(on.value()));
  }
  responder.reject(command_not_found_error(call.invocation.command));
}

void handle_resources_command(const PluginCall& call, const Responder& responder) {
  if (call.key.command != "close") return responder.reject(command_not_found_error(call.invocation.command));
  const auto& command = call.key.command;
  auto found = call.invocation.args.find("rid");
  if (found == call.invocation.args.end()) return responder.reject(missing_key_error(command, "rid"));
  auto rid = strict_json::read_u32(*found);
  if (!rid) return responder.reject(invalid_argument_error(command, "rid", rid.error()));
  auto table = call.app.resources(call.invocation.window_label, call.invocation.document);
  if (!table) return responder.reject(invalid_resource_error(rid.value()));
  answer_status(responder, table->close(rid.value()));
}

void register_builtin_commands(Application& app) {
  app.register_plugin("app", handle_app_command);
  app.register_plugin("event", handle_event_command);
  app.register_plugin("resources", handle_resources_command);
  app.register_plugin("window", handle_window_command);
}

}  // namespace nolu::framework
