#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "framework/app_context.h"
#include "framework/app_handle.h"
#include "framework/command_route.h"
#include "framework/invocation.h"
#include "framework/monitor_model.h"
#include "framework/permissions.h"

namespace nolu::framework {

/// Process-wide settings that must be in place before the QApplication exists:
/// Qt runs unscaled (we keep our own per-monitor scale) and the Windows-named
/// folder variables are set from the XDG folders. It starts no thread: a
/// program's own set-up that must come before any (the companion's HTTP
/// client) follows it.
void prepare_process_environment();

struct AppCore;

/// One event of a window, delivered on the main thread to the program's handler.
struct WindowEvent {
  enum class Kind {
    CloseRequested,  // prevent_close() keeps the window
    Destroyed,
    Focused,             // `focused` tells gained or lost
    ScaleFactorChanged,  // `scale_factor` is the new one
    PageLoadStarted,     // the page starts loading a new document
    RenderProcessEnded,  // the page's render process went away
  };
  Kind kind;
  std::string label;
  bool focused = false;
  double scale_factor = 1.0;

  void prevent_close() { close_prevented = true; }
  bool close_prevented = false;
};

/// A framework or plugin command after its permission check.
struct PluginCall {
  AppHandle app;
  Invocation invocation;
  CommandKey key;
  std::vector<const PermissionScope*> scopes;     // scopes of the matching grants
  std::vector<const GlobalScope*> global_scopes;  // the area's global scopes for this label
};
using PluginHandler = std::function<void(const PluginCall&, const Responder&)>;

using WindowEventHandler = std::function<void(const AppHandle&, WindowEvent&)>;
/// Replaces the monitors' work areas (main thread, each time monitors are read).
using WorkAreaReader = std::function<void(std::vector<Monitor>&)>;
using MenuEventListener = std::function<void(const AppHandle&, const std::string& item_id)>;

/// The application: QApplication, the web profile and the app:// scheme, windows
/// by label, the command bridge, events, menus and tray. Built on the main thread
/// after prepare_process_environment(); lives until exec() returns.
class Application {
 public:
  Application(int& argc, char** argv, AppContext context);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  AppHandle handle() const;

  /// Receives every command without the "plugin:" prefix.
  void set_dispatcher(CommandDispatcher dispatcher);
  void set_window_event_handler(WindowEventHandler handler);
  /// Where the monitors' work areas come from; Qt's own guess without one.
  void set_work_area_reader(WorkAreaReader reader);
  /// The one application-wide listener of menu choices (tray menus).
  void set_menu_event_listener(MenuEventListener listener);
  /// SIGTERM and SIGINT end the event loop with exit code 0 (pages' storage is
  /// written out on the way), unless this handler is set: then it decides.
  void set_termination_handler(std::function<void(const AppHandle&)> handler);
  /// SIGHUP (a closed terminal, the end of a session) is a request to quit as
  /// well: this handler decides when set, else the termination handler does,
  /// else it ends the loop as above. A hang-up ignored at start (nohup) stays
  /// ignored.
  void set_hang_up_handler(std::function<void(const AppHandle&)> handler);
  /// Asked before the event loop ends on its own (the last window has closed,
  /// or SIGTERM/SIGINT/SIGHUP without a termination handler): false keeps it running.
  /// Without this handler every such end goes ahead.
  void set_exit_request_handler(std::function<bool(const AppHandle&)> handler);
  /// When the display goes away the loop runs on without it and this handler
  /// is called once on the main thread (without one the loop ends with code 0,
  /// as for a termination signal). The application then leaves the dead
  /// display unclosed when it goes.
  void set_display_lost_handler(std::function<void(const AppHandle&)> handler);
  /// Handles the "plugin:<area>|..." commands of one area (after the permission check).
  void register_plugin(const std::string& area, PluginHandler handler);

  /// Creates the windows of the configuration that are marked `create`.
  Status create_configured_windows();

  int exec();

  /// The orderly end of the workers, after exec(): the main-thread work still
  /// queued is dropped (anyone waiting on it is told the loop has ended), the
  /// queued tasks of the worker pool are dropped and the running ones get
  /// `bound` to finish. True when every worker has ended; otherwise the ones
  /// still running are left to the process's end.
  bool stop_workers(std::chrono::milliseconds bound);

 private:
  std::shared_ptr<AppCore> core_;
};

/// The last step of a program's run, once its application is gone: returns
/// `code`. When `work_left_running` (a thread or task outlived its bound), it
/// runs `flush` and ends the process at once with `code` instead, so that no
/// static object is destroyed under that work.
int finish_run(int code, bool work_left_running, const std::function<void()>& flush = {});

}  // namespace nolu::framework
