#pragma once

// Internal state of the application, shared by the framework's own sources.

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QPointer>
#include <QString>

#include "framework/application.h"
#include "framework/event_listeners.h"
#include "framework/resource_table.h"
#include "framework/worker_pool.h"

class QMenu;
class QSystemTrayIcon;
class QWebEngineProfile;

namespace nolu::framework {

class WebWindow;

struct TrayEntry {
  QSystemTrayIcon* icon = nullptr;
  QMenu* menu = nullptr;
};

struct AppCore {
  AppContext context;
  std::vector<std::string> args;
  ManagedRecords records;
  EventListeners listeners;
  DocumentResources resources;
  std::unique_ptr<WorkerPool> pool;
  std::thread::id main_thread;

  // Posting to the main thread stops, under this mutex, when the event loop ends.
  std::mutex post_mutex;
  bool loop_ended = false;

  CommandDispatcher dispatcher;
  WindowEventHandler window_event_handler;
  MenuEventListener menu_listener;
  std::function<void(const AppHandle&)> termination_handler;
  std::map<std::string, PluginHandler> plugins;

  // Main thread only.
  QWebEngineProfile* profile = nullptr;
  std::map<std::string, WebWindow*> windows;
  std::map<std::string, TrayEntry> trays;
  QPointer<QMenu> active_popup;
  std::optional<double> scale_override;
  QString bridge_script;
  std::weak_ptr<AppCore> self;

  AppHandle handle() { return AppHandle(self.lock()); }
  WebWindow* find_window(const std::string& label) const;
  std::vector<Monitor> monitors() const;
  /// Delivers a window event to the program's handler; returns it after the handler ran.
  WindowEvent deliver_window_event(WindowEvent event);
  /// Routes one page call: program commands to the dispatcher, plugin keys through the permission check.
  void route_invocation(const Invocation& invocation, const Responder& responder);
};

/// The framework's own command areas: app, window and event.
void register_builtin_commands(Application& app);
void handle_app_command(const PluginCall& call, const Responder& responder);
void handle_window_command(const PluginCall& call, const Responder& responder);
void handle_event_command(const PluginCall& call, const Responder& responder);
void handle_resources_command(const PluginCall& call, const Responder& responder);

/// Hooks that only tests switch on through the environment.
void install_test_hooks(AppCore& core);

}  // namespace nolu::framework
