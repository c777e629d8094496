#include "lib/windows/maintenance_notice.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/strict_json.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

std::string with_pid(std::string_view text) { return std::string(text) + std::to_string(::getpid()); }

std::optional<MaintenanceNoticePayload> stored_payload(MaintenanceNoticeState& notice) {
  std::lock_guard lock(notice.mutex);
  return notice.payload;
}

void emit_notice_open(MaintenanceHost& host, MaintenanceNoticeState& notice) {
  (void)host.emit_all(kMaintenanceNoticeOpenEvent, maintenance_payload_json(stored_payload(notice)));
}

void dispatch_maintenance_window_task(const std::shared_ptr<MaintenanceHost>& host,
                                      const std::shared_ptr<MaintenanceActiveState>& active,
                                      const std::shared_ptr<MaintenanceNoticeState>& notice) {
  Status queued = host->run_on_main(
      [host, active, notice] { show_maintenance_in_update_window(*host, *active, *notice); });
  if (!queued) {
    host->log(LogLevel::error, "failed to dispatch window task: " + queued.error());
    active->active.store(false);
    return;
  }
  host->log(LogLevel::info, with_pid("window task queued pid="));
}

Status run_window_task(MaintenanceHost& host, MaintenanceNoticeState& notice) {
  const std::string update(kUpdateWindow);
  host.log(LogLevel::info, with_pid("window task started pid="));
  if (!host.window_exists(update)) return fail(kUpdateWindowMissing);
  host.log(LogLevel::info, with_pid("update window acquired pid="));
  if (Status off = host.set_always_on_top(update, false); !off) return off;
  host.log(LogLevel::info, with_pid("update window topmost disabled pid="));
  if (Status shown = host.show_window(update); !shown) return shown;
  host.log(LogLevel::info, with_pid("update window shown pid="));
  (void)host.focus_window(update);
  if (Status emitted =
          host.emit_all(kMaintenanceNoticeOpenEvent, maintenance_payload_json(stored_payload(notice)));
      !emitted)
    return emitted;
  host.log(LogLevel::info, with_pid("notice event emitted pid="));
  return ok_status();
}

}  // namespace

nlohmann::ordered_json maintenance_payload_json(const std::optional<MaintenanceNoticePayload>& payload) {
  if (!payload) return nullptr;
  return strict_json::write(*payload);
}

nlohmann::ordered_json get_maintenance_notice_payload(MaintenanceNoticeState* notice) {
  if (!notice) return nullptr;
  return maintenance_payload_json(stored_payload(*notice));
}

Status open_maintenance_notice(const std::shared_ptr<MaintenanceHost>& host,
                               const std::shared_ptr<MaintenanceActiveState>& active,
                               const std::shared_ptr<MaintenanceNoticeState>& notice,
                               std::optional<MaintenanceNoticePayload> payload) {
  bool changed = false;
  if (payload) {
    std::lock_guard lock(notice->mutex);
    if (!notice->payload || !(*notice->payload == *payload)) {
      notice->payload = std::move(payload);
      changed = true;
    }
  }
  // The payload is stored before the flag turns, so the task always reads the newest one.
  if (!active->active.exchange(true)) {
    host->log(LogLevel::info, with_pid("open requested pid="));
    host->run_async([host, active, notice] { dispatch_maintenance_window_task(host, active, notice); });
    return ok_status();
  }
  if (changed) host->run_async([host, notice] { emit_notice_open(*host, *notice); });
  host->log(LogLevel::info,
            with_pid("duplicate 601 received pid=") + " payload_changed=" + (changed ? "true" : "false"));
  return ok_status();
}

void show_maintenance_in_update_window(MaintenanceHost& host, MaintenanceActiveState& active,
                                       MaintenanceNoticeState& notice) {
  if (Status done = run_window_task(host, notice); !done) {
    host.log(LogLevel::error, "window task failed: " + done.error());
    active.active.store(false);
  }
}

Status hide_main_after_maintenance_notice_ready(MaintenanceHost& host) {
  host.log(LogLevel::info, with_pid("notice rendered; hiding main pid="));
  for (std::string_view label : {kPanelWindow, kLoginWindow, kToastWindow, kOssNoticeWindow, kAboutWindow}) {
    if (Status hidden = host.close_aux_window(std::string(label)); !hidden)
      host.log(LogLevel::warn, "failed to hide " + std::string(label) + ": " + hidden.error());
  }
  const std::string main(kMainWindow);
  if (!host.window_exists(main)) return ok_status();
  return host.hide_window(main);
}

void exit_maintenance_app(MaintenanceHost& host) {
  host.log(LogLevel::info, with_pid("exit requested pid="));
  host.reset_cursor_override();
  // The lines that explain the exit must not be lost to the watchdog's end.
  host.flush_log();
  if (!host.start_exit_watchdog(kMaintenanceExitWatchdog)) {
    host.log(LogLevel::error, "exit watchdog could not be started");
    host.flush_log();
  }
  host.persist_clicks_then_exit(kMaintenancePersistClicksWait);
}

bool start_exit_watchdog_thread(std::chrono::milliseconds delay, std::function<void()> before_exit) {
  try {
    std::thread([delay, before_exit = std::move(before_exit)] {
      std::this_thread::sleep_for(delay);
      if (before_exit) before_exit();
      std::_Exit(0);
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

namespace {
constexpr char kMaintenanceUnavailable[] = "maintenance notice not available";
}  // namespace

Status open_maintenance_notice_command(CommandContext& app, MaintenanceActiveState&, MaintenanceNoticeState&,
                                       std::optional<MaintenanceNoticePayload> payload) {
  // The records are the managed ones the arguments name; their shared handles keep them alive in the tasks.
  auto host = managed_state<MaintenanceHost>(app);
  if (!host) return fail(kMaintenanceUnavailable);
  return open_maintenance_notice(host, managed_state<MaintenanceActiveState>(app),
                                 managed_state<MaintenanceNoticeState>(app), std::move(payload));
}

nlohmann::ordered_json get_maintenance_notice_payload_command(CommandContext& app) {
  return get_maintenance_notice_payload(managed_state<MaintenanceNoticeState>(app).get());
}

Status hide_main_after_maintenance_notice_ready_command(CommandContext& app) {
  auto host = managed_state<MaintenanceHost>(app);
  if (!host) return fail(kMaintenanceUnavailable);
  return hide_main_after_maintenance_notice_ready(*host);
}

void exit_maintenance_app_command(CommandContext& app, ProgramContext& program) {
  if (auto host = managed_state<MaintenanceHost>(app)) return exit_maintenance_app(*host);
  program.exit_app(0);
}

}  // namespace nolu
