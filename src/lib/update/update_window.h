#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "lib/commands/command_dispatcher.h"
#include "lib/commands/payload_records.h"
#include "lib/core/managed_flags.h"
#include "lib/core/shared_records.h"
#include "lib/input/passthrough_state.h"
#include "lib/windows/desk.h"

// The forced update notice: the `update` window shows the offered release, and
// from then on the program only lets the user install it or quit. While game
// mode is on, and shortly after, the notice is held back.
namespace nolu {

inline constexpr char kUpdateModalOpenEvent[] = "update-modal-open";
inline constexpr char kForceUpdateLockEvent[] = "plim-force-update-lock";
inline constexpr char kAppUpdateAvailableEvent[] = "plim-app-update-available";
inline constexpr char kForceUpdateLockMissing[] = "[force-update] ForceUpdateLock not managed yet";

/// What the flow needs beyond the windows; set-up registers the real one, tests a fake.
struct UpdateFlowServices {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void()> refresh_tray_icon;
};

/// The managed records the flow reads and writes; a null one counts as not registered.
struct UpdateFlowRecords {
  std::shared_ptr<ForceUpdateLock> lock;
  std::shared_ptr<AppUpdateDetailState> detail;
  std::shared_ptr<DeferredAppUpdateState> deferred;
  std::shared_ptr<MaintenanceActiveState> maintenance;
  std::shared_ptr<MainPassthroughState> passthrough;
};

/// The detail's JSON form, members in their fixed order, absent ones left out.
nlohmann::ordered_json app_update_detail_json(const AppUpdateAvailableDetail& detail);

/// Shows the notice: stores the detail for the page, shows and focuses the
/// window, then locks the program (panel and login closed, pet window
/// click-through, menus reduced to quit) and announces the detail. Nothing at
/// all while a maintenance notice is shown.
Status show_update_window(Desk& desk, const UpdateFlowServices& services, const UpdateFlowRecords& records,
                          const AppUpdateAvailableDetail& detail);

/// The page's request to show a found update: false while a maintenance notice
/// is shown, or while game mode is on or just ended (the detail is then held
/// back, the newest winning); otherwise the notice is shown and true answered.
Result<bool> open_update_window(Desk& desk, const UpdateFlowServices& services,
                                const UpdateFlowRecords& records, AppUpdateAvailableDetail detail);

/// The stored detail, or null before the first show.
nlohmann::ordered_json get_app_update_detail(AppUpdateDetailState& state);

// The commands of the table.
Result<bool> open_update_window_command(CommandContext& app, WindowContext& windows,
                                        AppUpdateAvailableDetail detail);
Status close_update_window_command(WindowContext& windows);
nlohmann::ordered_json get_app_update_detail_command(AppUpdateDetailState& state);

}  // namespace nolu
