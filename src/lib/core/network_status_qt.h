#pragma once

#include "framework/app_handle.h"

namespace nolu {

/// Follows the system's network information and announces every change of
/// internet access to the pages. Without a network information backend it
/// writes one line and the pages get no announcement.
void start_network_status_watch(const framework::AppHandle& app);

/// Reads the current internet access and announces it when it changed.
void emit_network_status(const framework::AppHandle& app);

}  // namespace nolu
