#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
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
#include "framework/invocation.h"
#include "framework/managed_records.h"
#include "framework/menu_spec.h"
#include "framework/monitor_model.h"
#include "framework/window_handle.h"
#include "framework/worker_pool.h"

namespace nolu::framework {

struct AppCore;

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

  /// Drops the resource table of every document (the clean-up before the program exits).
  void drop_all_resources() const;

  /// Ends the event loop with this exit code.
  void exit(int code) const;

  std::shared_ptr<AppCore> core() const { return core_; }

 private:
  ManagedRecords& records() const;
  Status post_to_main(std::function<void()> work) const;
  WorkerPool& pool() const;
  std::shared_ptr<AppCore> core_;
};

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
