#pragma once

#include "base/result.h"
#include "framework/app_handle.h"
#include "lib/commands/payload_records.h"

namespace nolu {

/// Registers the update flow's services (UpdateFlowServices) on the framework.
void register_update_flow_records(const framework::AppHandle& app);

/// Shows an update notice in the `update` window over the application's records.
Status show_update_window(const framework::AppHandle& app, const AppUpdateAvailableDetail& detail);

}  // namespace nolu
