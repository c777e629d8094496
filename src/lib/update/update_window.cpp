#include "lib/update/update_window.h"

#include <mutex>
#include <string>
#include <utility>

#include "lib/windows/aux_window_specs.h"
#include "lib/windows/aux_windows.h"
#include "lib/windows/panel_window.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

const std::string kUpdate(kUpdateWindow);
const std::string kLogin(kLoginWindow);

void lock_program(Desk& desk, const UpdateFlowServices& services, const UpdateFlowRecords& records) {
  records.lock->locked.exchange(true);
  if (records.passthrough) {
    (void)close_panel_window(desk, *records.passthrough);
    {
      std::lock_guard guard(records.passthrough->mutex);
      records.passthrough->dock_menu_open = false;
      records.passthrough->last_applied_ignore = LastAppliedIgnore::unknown;
    }
    desk.apply_main_passthrough();
  }
  (void)close_aux_window(desk, kLogin);
  if (services.refresh_tray_icon) services.refresh_tray_icon();
  (void)desk.emit_event(kForceUpdateLockEvent, true);
}

UpdateFlowRecords records_of(CommandContext& app) {
  return {managed_state<ForceUpdateLock>(app), managed_state<AppUpdateDetailState>(app),
          managed_state<DeferredAppUpdateState>(app), managed_state<MaintenanceActiveState>(app),
          managed_state<MainPassthroughState>(app)};
}

UpdateFlowServices services_of(CommandContext& app) {
  if (auto services = managed_state<UpdateFlowServices>(app)) return *services;
  return {[] { return std::chrono::steady_clock::now(); }, nullptr};
}

}  // namespace

nlohmann::ordered_json app_update_detail_json(const AppUpdateAvailableDetail& detail) {
  return nlohmann::ordered_json::parse(write_app_update_available_detail(detail));
}

Status show_update_window(Desk& desk, const UpdateFlowServices& services, const UpdateFlowRecords& records,
                          const AppUpdateAvailableDetail& detail) {
  if (records.maintenance && records.maintenance->active.load()) return ok_status();
  if (Status built = build_aux_window(desk, kUpdate, kUpdateTitle, kUpdateWidth, kUpdateHeight); !built)
    return built;
  if (records.detail) {
    std::lock_guard guard(records.detail->mutex);
    records.detail->detail = detail;
  }
  desk.write_log(LogLevel::info, "app", "[UPDATE] event=detail_stored version=" + detail.new_version);
  if (Status shown = show_and_focus_window(desk, kUpdate, kUpdateWidth, kUpdateHeight, kUpdateModalOpenEvent);
      !shown)
    return shown;
  if (records.lock)
    lock_program(desk, services, records);
  else
    desk.report_problem(kForceUpdateLockMissing);
  const nlohmann::ordered_json payload = app_update_detail_json(detail);
  if (Status emitted = desk.emit_event(kAppUpdateAvailableEvent, payload); !emitted)
    desk.write_log(LogLevel::warn, "app", "[UPDATE] event=detail_emit_failed error=" + emitted.error());
  desk.write_log(LogLevel::info, "app", "[UPDATE] event=window_shown version=" + detail.new_version);
  return ok_status();
}

Result<bool> open_update_window(Desk& desk, const UpdateFlowServices& services,
                                const UpdateFlowRecords& records, AppUpdateAvailableDetail detail) {
  if (records.maintenance && records.maintenance->active.load()) return false;
  if (records.deferred) {
    DeferredAppUpdateState& deferred = *records.deferred;
    std::unique_lock guard(deferred.mutex);
    const auto now = services.now ? services.now() : std::chrono::steady_clock::now();
    if (deferred.game_mode_active || (deferred.suppressed_until && now < *deferred.suppressed_until)) {
      deferred.pending = std::move(detail);
      return false;
    }
    deferred.pending.reset();
  }
  if (Status shown = show_update_window(desk, services, records, detail); !shown) return Error{shown.error()};
  return true;
}

nlohmann::ordered_json get_app_update_detail(AppUpdateDetailState& state) {
  std::optional<AppUpdateAvailableDetail> detail;
  {
    std::lock_guard guard(state.mutex);
    detail = state.detail;
  }
  return detail ? app_update_detail_json(*detail) : nlohmann::ordered_json(nullptr);
}

Result<bool> open_update_window_command(CommandContext& app, WindowContext& windows,
                                        AppUpdateAvailableDetail detail) {
  return open_update_window(windows.desk(), services_of(app), records_of(app), std::move(detail));
}

Status close_update_window_command(WindowContext& windows) {
  return close_aux_window(windows.desk(), kUpdate);
}

nlohmann::ordered_json get_app_update_detail_command(AppUpdateDetailState& state) {
  return get_app_update_detail(state);
}

}  // namespace nolu
