#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "framework/menu_spec.h"
#include "lib/commands/payload_records.h"

// Managed records that set-up registers for the update flow, the maintenance
// notice and the dock menu. Their meaning belongs to those features; their
// shapes are fixed here so that commands can ask for them by type.
namespace nolu {

/// The update detail last shown, handed back to the update page.
struct AppUpdateDetailState {
  std::mutex mutex;
  std::optional<AppUpdateAvailableDetail> detail;
};

/// An update notice held back while game mode is on and for a while after it ends.
struct DeferredAppUpdateState {
  std::mutex mutex;
  std::optional<AppUpdateAvailableDetail> pending;
  std::optional<std::chrono::steady_clock::time_point> suppressed_until;
  std::uint64_t generation = 0;
  bool game_mode_active = false;
};

/// The maintenance notice reference the maintenance page reads back.
struct MaintenanceNoticeState {
  std::mutex mutex;
  std::optional<MaintenanceNoticePayload> payload;
};

/// The pet's context menu as last built; null until the menus are built.
struct DockMenuState {
  std::mutex mutex;
  std::shared_ptr<const framework::MenuSpec> menu;
};

}  // namespace nolu
