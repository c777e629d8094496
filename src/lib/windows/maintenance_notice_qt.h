#pragma once

#include "framework/app_handle.h"

namespace nolu {

/// Registers the maintenance notice's services (MaintenanceHost) on the framework.
void register_maintenance_notice_record(const framework::AppHandle& app);

/// Ends the program from the maintenance notice (its button or a close request on `update`).
void exit_maintenance_app(const framework::AppHandle& app);

}  // namespace nolu
