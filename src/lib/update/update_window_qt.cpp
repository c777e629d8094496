#include "lib/update/update_window_qt.h"

#include <memory>

#include "lib/menus/tray_menus.h"
#include "lib/update/update_window.h"
#include "lib/windows/app_desk.h"

namespace nolu {

void register_update_flow_records(const framework::AppHandle& app) {
  auto services = std::make_shared<UpdateFlowServices>();
  services->now = [] { return std::chrono::steady_clock::now(); };
  services->refresh_tray_icon = [app] { refresh_tray_icon(app); };
  app.manage(services);
}

Status show_update_window(const framework::AppHandle& app, const AppUpdateAvailableDetail& detail) {
  AppDesk desk(app);
  auto services = app.state<UpdateFlowServices>();
  const UpdateFlowRecords records{app.state<ForceUpdateLock>(), app.state<AppUpdateDetailState>(),
                                  app.state<DeferredAppUpdateState>(), app.state<MaintenanceActiveState>(),
                                  app.state<MainPassthroughState>()};
  return show_update_window(desk, services ? *services : UpdateFlowServices{}, records, detail);
}

}  // namespace nolu
