#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "lib/commands/command_dispatcher.h"
#include "lib/core/app_log.h"
#include "lib/core/managed_flags.h"
#include "lib/core/shared_records.h"

// The maintenance notice: when the service reports maintenance the pre-created
// `update` window becomes the notice, the rest of the desktop goes quiet, and
// the only way on ends the program.
namespace nolu {

inline constexpr char kMaintenanceLogTarget[] = "maintenance";
inline constexpr char kMaintenanceNoticeOpenEvent[] = "maintenance-notice-open";
inline constexpr char kUpdateWindowMissing[] = "预创建的更新窗口不存在";
/// The watchdog ends the process this long after an exit request, however the shutdown goes.
inline constexpr std::chrono::milliseconds kMaintenanceExitWatchdog{3000};
/// How long the exit waits for the pet page to save its clicks (well inside the watchdog).
inline constexpr std::chrono::milliseconds kMaintenancePersistClicksWait{1000};

/// What the notice needs of the running program; set-up registers it as a
/// managed record, tests register a fake.
class MaintenanceHost {
 public:
  virtual ~MaintenanceHost() = default;

  virtual void log(LogLevel level, const std::string& message) = 0;
  /// Runs a task on the asynchronous runtime.
  virtual void run_async(std::function<void()> task) = 0;
  /// Queues a task on the main thread; the error when it cannot be queued.
  virtual Status run_on_main(std::function<void()> task) = 0;

  // Windows by label, on the main thread.
  virtual bool window_exists(const std::string& label) = 0;
  virtual Status set_always_on_top(const std::string& label, bool on) = 0;
  virtual Status show_window(const std::string& label) = 0;
  virtual Status focus_window(const std::string& label) = 0;
  virtual Status hide_window(const std::string& label) = 0;
  /// Always-on-top off, then hidden; a missing window is no error.
  virtual Status close_aux_window(const std::string& label) = 0;
  virtual Status emit_all(const std::string& event, const nlohmann::ordered_json& payload) = 0;

  // The exit.
  virtual void reset_cursor_override() = 0;
  /// Writes out the program log and standard error.
  virtual void flush_log() = 0;
  /// Starts the thread that ends the process with code 0 after `delay`; false when it cannot start.
  virtual bool start_exit_watchdog(std::chrono::milliseconds delay) = 0;
  /// Lets the pet page save its clicks (at most `wait`), then ends the event loop with code 0.
  virtual void persist_clicks_then_exit(std::chrono::milliseconds wait) = 0;
};

/// The notice reference as the pages get it: all five keys, null when absent; null without a payload.
nlohmann::ordered_json maintenance_payload_json(const std::optional<MaintenanceNoticePayload>& payload);

/// The stored reference (null when none).
nlohmann::ordered_json get_maintenance_notice_payload(MaintenanceNoticeState* notice);

/// Stores a new reference (null keeps the stored one), sets the flag and, on
/// the first activation, has the `update` window turned into the notice;
/// while active only a changed reference is announced again.
Status open_maintenance_notice(const std::shared_ptr<MaintenanceHost>& host,
                               const std::shared_ptr<MaintenanceActiveState>& active,
                               const std::shared_ptr<MaintenanceNoticeState>& notice,
                               std::optional<MaintenanceNoticePayload> payload);

/// The main-thread task: the `update` window leaves the always-on-top band,
/// is shown and focused, and "maintenance-notice-open" goes out. A failure
/// clears the flag so that the next request starts over.
void show_maintenance_in_update_window(MaintenanceHost& host, MaintenanceActiveState& active,
                                       MaintenanceNoticeState& notice);

/// Hides every other window once the notice is on screen; only a failure to hide `main` is answered.
Status hide_main_after_maintenance_notice_ready(MaintenanceHost& host);

/// Ends the program: cursors back, log written out, watchdog armed, then the
/// pet page saves its clicks and the event loop ends with code 0.
void exit_maintenance_app(MaintenanceHost& host);

/// Starts a detached thread that, after `delay`, runs `before_exit` and ends
/// the process with code 0; false when the thread cannot be started.
bool start_exit_watchdog_thread(std::chrono::milliseconds delay, std::function<void()> before_exit);

// The commands of the table.
Status open_maintenance_notice_command(CommandContext& app, MaintenanceActiveState& active,
                                       MaintenanceNoticeState& notice,
                                       std::optional<MaintenanceNoticePayload> payload);
nlohmann::ordered_json get_maintenance_notice_payload_command(CommandContext& app);
Status hide_main_after_maintenance_notice_ready_command(CommandContext& app);
void exit_maintenance_app_command(CommandContext& app, ProgramContext& program);

}  // namespace nolu
