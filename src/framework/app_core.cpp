#include "framework/app_core.h"

#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace nolu::framework {

WebWindow* AppCore::find_window(const std::string& label) const {
  auto found = windows.find(label);
  return found == windows.end() ? nullptr : found->second;
}

std::vector<Monitor> AppCore::monitors(bool with_work_areas) const {
  std::vector<Monitor> result;
  QScreen* primary = QGuiApplication::primaryScreen();
  for (QScreen* screen : QGuiApplication::screens()) {
    QRect r = screen->geometry(), w = screen->availableGeometry();
    Monitor monitor;
    monitor.name = screen->name().toStdString();
    monitor.rect = {r.x(), r.y(), r.width(), r.height()};
    monitor.work_area = {w.x(), w.y(), w.width(), w.height()};
    std::optional<double> forced = scale_override ? scale_override->scale_for(monitor.name) : std::nullopt;
    monitor.scale = forced ? *forced : scale_from_dpi(screen->logicalDotsPerInch());
    monitor.primary = screen == primary;
    result.push_back(std::move(monitor));
  }
  if (with_work_areas && work_area_reader) work_area_reader(result);
  return result;
}

WindowEvent AppCore::deliver_window_event(WindowEvent event) {
  if (window_event_handler) {
    try {
      window_event_handler(handle(), event);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[window-event] handler failed for %s: %s\n", event.label.c_str(), e.what());
    }
  }
  return event;
}

void AppCore::request_exit() {
  if (exit_request_handler) {
    try {
      if (!exit_request_handler(handle())) return;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[exit-request] handler failed: %s\n", e.what());
    }
  }
  QCoreApplication::exit(0);
}

void AppCore::route_invocation(const Invocation& invocation, const Responder& responder) {
  const std::string& name = invocation.command;
  try {
    if (!is_plugin_command(name)) {
      if (!dispatcher) return responder.reject(command_not_found_error(name));
      dispatcher(invocation, responder);
      return;
    }
    auto key = parse_command_key(name);
    if (!key || !is_known_command_key(context.permissions, name))
      return responder.reject(command_not_found_error(name));
    auto decision = check_command_permission(context.permissions, name, invocation.window_label);
    if (!decision.allowed) return responder.reject(command_not_allowed_error(name, invocation.window_label));
    auto plugin = plugins.find(key->area);
    if (plugin == plugins.end()) return responder.reject(plugin_not_available_error(key->area));
    plugin->second(PluginCall{handle(), invocation, *key, decision.scopes, decision.global_scopes},
                   responder);
  } catch (const std::exception& e) {
    responder.reject("command " + name + " failed: " + e.what());
  }
}

}  // namespace nolu::framework
