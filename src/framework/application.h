#pragma once

#include <chrono>
#include <concepts>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/resource_table.h"
#include "base/result.h"
#include "framework/app_context.h"
#include "framework/command_route.h"
#include "framework/invocation.h"
#include "framework/managed_records.h"
#include "framework/menu_spec.h"
#include "framework/monitor_model.h"
#include "framework/permissions.h"
#include "framework/worker_pool.h"

namespace nolu::framework {

/// Process-wide settings that must be in place before the QApplication exists:
/// Qt runs unscaled (we keep our own per-monitor scale), the Windows-named
/// folder variables are set from the XDG folders, and the updater's HTTP
/// client is prepared before any thread starts.
void prepare_process_environment();

struct AppCore;
class AppHandle;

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

/// A window by label. Every operation runs on the main thread (inline when
/// called there, else queued and awaited); a window that is gone answers
/// "window <label> not found".
class WindowHandle {
 public:
  WindowHandle(std::shared_ptr<AppCore> core, std::string label);
  const std::string& label() const { return label_; }

  Status show() const;
  Status hide() const;
  Status close() const;    // a close request: the window-event handler may prevent it
  Status destroy() const;  // closes without asking
  Status set_focus() const;
  /// Focuses a window the user asked for (or one that must be in front of
  /// all) past the window manager's focus-stealing prevention.
  Status set_focus_for_user() const;
  Status minimize() const;
  Status unminimize() const;
  Status maximize() const;
  Status set_title(const std::string& title) const;
  Status set_position(PhysicalPoint position) const;  // outer position
  Status set_logical_position(double x, double y) const;
  Status set_size(PhysicalSize size) const;      // inner size
  Status set_min_size(PhysicalSize size) const;  // inner size, while resizable
  Status set_logical_size(double width, double height) const;
  Status set_always_on_top(bool on) const;
  Status set_decorations(bool on) const;
  Status set_shadow(bool on) const;
  Status set_focusable(bool on) const;
  Status set_skip_taskbar(bool on) const;
  /// On every workspace of the desktop (sticky), or on the current one only.
  Status set_visible_on_all_workspaces(bool on) const;
  Status set_resizable(bool on) const;
  Status set_minimizable(bool on) const;
  Status set_maximizable(bool on) const;
  Status set_ignore_cursor_events(bool on) const;
  /// The web view's zoom: pages render at this scale (1.0 = 96 DPI).
  Status set_webview_scale(double scale) const;
  Status reload() const;
  /// Restacks the window above its siblings (within its always-on-top band).
  Status raise() const;
  /// Paints the window's content again.
  Status repaint() const;

  Result<bool> is_visible() const;
  Result<bool> is_minimized() const;
  Result<double> scale_factor() const;
  Result<PhysicalPoint> inner_position() const;
  Result<PhysicalPoint> outer_position() const;
  Result<PhysicalSize> inner_size() const;
  Result<PhysicalSize> outer_size() const;
  Result<std::optional<Monitor>> current_monitor() const;
  /// The X11 window id, for platform code.
  Result<unsigned long> native_window_id() const;
  /// Draws only `frame` (physical pixels of the window) of what the page lays out: the page keeps
  /// its size and the window its place, but a change of the page repaints and copies no more than
  /// that part. None: all of the page is drawn again.
  Status set_content_frame(std::optional<PhysicalRect> frame) const;
  /// Folded, the page has a viewport of one pixel and holds no window-sized drawing; the window
  /// keeps its place, size and state.
  Status set_page_folded(bool folded) const;

 private:
  std::shared_ptr<AppCore> core_;
  std::string label_;
};

/// A popup menu while it is shown.
struct OpenPopupMenu {
  unsigned long native_id = 0;
  std::vector<PhysicalRect> areas;  // the menu, then its open submenus
};

/// A tray icon: its image, tooltip and menu; choices go to the menu-event listener.
struct TrayIconSpec {
  std::string id;
  RgbaImage icon;
  std::string tooltip;
  MenuSpec menu;
  bool menu_on_left_click = true;
};

/// A cloneable handle to the running application, usable from any thread.
class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<AppCore> core);

  const AppContext& context() const;
  /// The arguments the process started with, program path first.
  const std::vector<std::string>& args() const;

  template <typename T>
  bool manage(std::shared_ptr<T> record) const {
    return records().manage(std::move(record));
  }
  template <typename T>
  std::shared_ptr<T> state() const {
    return records().template state<T>();
  }
  /// The managed record of a type known only at run time; null when none was managed.
  std::shared_ptr<void> find_state(std::type_index type) const { return records().find(type); }

  /// Sends the event to every window listening to its name.
  Status emit_event(const std::string& event, const nlohmann::json& payload) const;
  /// The same with the payload's members in the order they were built.
  template <std::same_as<nlohmann::ordered_json> Ordered>
  Status emit_event(const std::string& event, const Ordered& payload) const {
    return emit_event_text(event, payload.dump(-1, ' ', false, Ordered::error_handler_t::replace));
  }
  /// The same with the payload as compact JSON text, which the pages receive as it stands.
  Status emit_event_text(const std::string& event, std::string payload_json) const;
  /// Whether the window with that label listens to the event name now.
  bool is_listening(const std::string& label, const std::string& event) const;
  /// Native code hears an event that the page of window `from_window` emits
  /// (to all or to one); the same name emitted by any other window does not
  /// reach it. `handler` runs on the main thread with the payload. Returns the
  /// id for unlisten_native.
  std::uint64_t listen_native(const std::string& from_window, const std::string& event,
                              std::function<void(const nlohmann::json&)> handler) const;
  void unlisten_native(std::uint64_t id) const;
  /// Sends the event to the window with that label, when it listens to the name.
  Status emit_to(const std::string& label, const std::string& event, const nlohmann::json& payload) const;
  template <std::same_as<nlohmann::ordered_json> Ordered>
  Status emit_to(const std::string& label, const std::string& event, const Ordered& payload) const {
    return emit_to_text(label, event, payload.dump(-1, ' ', false, Ordered::error_handler_t::replace));
  }
  Status emit_to_text(const std::string& label, const std::string& event, std::string payload_json) const;
  /// Sends a message over a page's progress channel (see channel_argument); a
  /// channel whose document is gone takes nothing.
  Status send_channel_message(const ProgressChannel& channel, const nlohmann::json& message) const;
  /// The resource table of the document that made a call (`Invocation::document`);
  /// null once that document is no longer its window's current one.
  std::shared_ptr<ResourceTable> resources(const std::string& label, std::uint64_t document) const;

  bool on_main_thread() const;
  /// Queues `work` on the main thread; fails only when the event loop has ended.
  Status run_on_main(std::function<void()> work) const;
  /// Runs `work` on the main thread and returns its result; inline on the main thread.
  template <typename F>
  auto run_on_main_blocking(F work) const -> Result<std::invoke_result_t<F>>;

  /// Queues a task on the worker pool (asynchronous commands, blocking work).
  bool spawn(std::function<void()> task) const;
  /// Queues a task of a page's call on those workers; the reason when they
  /// refuse it (that document has too many calls there, or they have stopped).
  Status spawn_for(const CallingDocument& caller, Workers workers, std::function<void()> task) const;
  template <typename F>
  auto run_blocking(F work) const -> std::future<Result<std::invoke_result_t<F>>>;

  std::optional<WindowHandle> window(const std::string& label) const;
  std::vector<std::string> window_labels() const;
  /// Builds a window from the options (sizes and positions logical); fails when the label exists.
  Result<WindowHandle> create_window(const WindowConfig& config) const;

  std::vector<Monitor> monitors() const;
  std::optional<Monitor> primary_monitor() const;
  PhysicalPoint cursor_position() const;

  /// Tray icons by id. A desktop without a tray host is not an error.
  Status create_tray_icon(const TrayIconSpec& spec) const;
  bool has_tray_icon(const std::string& id) const;
  Status set_tray_menu(const std::string& id, const MenuSpec& menu) const;
  Status set_tray_tooltip(const std::string& id, const std::string& tooltip) const;
  /// Shows a context menu and waits for the choice (main thread). Once the
  /// menu is rendered, `place` gets the number of its choosable items (plain
  /// and check, depth first, submenus in place) and answers the physical
  /// screen point to show it at, or an error that keeps it from showing.
  /// The position of the chosen item among the choosable ones, none when the
  /// menu was dismissed. The menu-event listener is not called for it.
  Result<std::optional<std::size_t>> popup_menu(
      const MenuSpec& menu, const std::function<Result<PhysicalPoint>(std::size_t)>& place) const;
  /// The popup menu shown now (main thread): its native window and the areas
  /// of the menu and of its open submenus; none while no popup is shown.
  std::optional<OpenPopupMenu> open_popup_menu() const;
  /// Ends the shown popup as dismissed (main thread); false when none is shown.
  bool cancel_popup_menu() const;
  /// Sends the Escape key to the shown popup's innermost open menu (main thread); false when none.
  bool send_escape_to_popup_menu() const;

  /// Ends the event loop with this exit code.
  void exit(int code) const;

  std::shared_ptr<AppCore> core() const { return core_; }

 private:
  ManagedRecords& records() const;
  Status post_to_main(std::function<void()> work) const;
  WorkerPool& pool() const;
  std::shared_ptr<AppCore> core_;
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
  /// Asked before the event loop ends on its own (the last window has closed,
  /// or SIGTERM/SIGINT without a termination handler): false keeps it running.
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

template <typename F>
auto AppHandle::run_on_main_blocking(F work) const -> Result<std::invoke_result_t<F>> {
  using R = std::invoke_result_t<F>;
  if (on_main_thread()) return Result<R>(work());
  auto promise = std::make_shared<std::promise<Result<R>>>();
  auto future = promise->get_future();
  // If the event loop ends first, the queued closure is dropped and the promise breaks.
  auto posted =
      post_to_main([promise, work = std::move(work)]() mutable { promise->set_value(Result<R>(work())); });
  if (!posted) return fail(posted.error());
  try {
    return future.get();
  } catch (const std::future_error&) {
    return fail("the event loop has ended");
  }
}

template <typename F>
auto AppHandle::run_blocking(F work) const -> std::future<Result<std::invoke_result_t<F>>> {
  return pool().run_blocking(std::move(work));
}

}  // namespace nolu::framework
