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

#include "base/resource_table.h"
#include "framework/application.h"
#include "framework/event_batch.h"
#include "framework/event_burst.h"
#include "framework/event_listeners.h"
#include "framework/worker_pool.h"

class QMenu;
class QSystemTrayIcon;
class QWebEngineProfile;
struct xcb_connection_t;

namespace nolu::platform {
class X11CompositorWatch;
}

namespace nolu::framework {

class WebWindow;

/// Native code listening to an event the pages emit.
struct NativeListener {
  std::uint64_t id = 0;
  std::string event;
  std::string from_window;  // the one window whose emits it hears
  std::function<void(const nlohmann::json&)> handler;
};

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
  std::unique_ptr<WorkerPool> outside;  // Workers::outside: network transfers and the like
  std::thread::id main_thread;

  // Posting to the main thread stops, under this mutex, when the event loop ends.
  std::mutex post_mutex;
  bool loop_ended = false;
  // Under post_mutex: tasks posted to the main thread so far, and the events
  // from other threads still waiting there. Events queued while nothing else
  // was posted after them go to each page in one message (a key's press and
  // release arrive together), in their order among the other posted work.
  // In a burst a batch waits a while on the main thread (`held_events`);
  // whatever is posted or sent meanwhile sends it first.
  std::uint64_t posted = 0;
  std::shared_ptr<EventBatch> open_events;
  std::uint64_t open_events_posted = 0;
  std::shared_ptr<EventBatch> held_events;
  EventBurstMeter event_burst;

  CommandDispatcher dispatcher;
  WindowEventHandler window_event_handler;
  MenuEventListener menu_listener;
  std::function<void(const AppHandle&)> termination_handler;
  std::function<void(const AppHandle&)> hang_up_handler;
  std::function<bool(const AppHandle&)> exit_request_handler;
  std::function<void(const AppHandle&)> display_lost_handler;
  std::map<std::string, PluginHandler> plugins;

  std::mutex native_listeners_mutex;
  std::vector<NativeListener> native_listeners;
  std::uint64_t next_native_listener = 1;
  // Main thread only: the window whose page call runs now, set by its bridge.
  std::string calling_window;

  // Main thread only.
  QWebEngineProfile* profile = nullptr;
  std::map<std::string, WebWindow*> windows;
  std::map<std::string, TrayEntry> trays;
  QPointer<QMenu> active_popup;
  std::optional<ScaleOverride> scale_override;
  WorkAreaReader work_area_reader;
  QString bridge_script;
  std::weak_ptr<AppCore> self;
  // Whether a compositor blends the windows; none: not followed, windows stay whole.
  std::shared_ptr<platform::X11CompositorWatch> compositor;
  xcb_connection_t* x11_connection = nullptr;

  AppHandle handle() { return AppHandle(self.lock()); }
  WebWindow* find_window(const std::string& label) const;
  /// The screens as monitors; their work areas only when asked for (a reader may ask the X server).
  std::vector<Monitor> monitors(bool with_work_areas = true) const;
  /// Delivers a window event to the program's handler; returns it after the handler ran.
  WindowEvent deliver_window_event(WindowEvent event);
  /// Hands an event a page emitted to the native listeners of its name that
  /// hear the calling window (main thread).
  void deliver_to_native(const std::string& event, const nlohmann::json& payload);
  /// Sends an event to every window that listens to it, or to `target` alone; each page receives
  /// it with `source` as its sender: the window whose page emitted it, empty for the program's own.
  Status send_event(const std::string& source, const std::optional<std::string>& target,
                    const std::string& event, std::string payload_json);
  /// Ends the event loop with code 0 unless the program's exit-request handler refuses.
  void request_exit();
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
