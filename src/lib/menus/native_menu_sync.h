#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "lib/commands/command_dispatcher.h"
#include "lib/core/shared_records.h"
#include "lib/menus/native_menu_state.h"

// sync_native_menu: the pages push the menus' texts and values; they are
// stored, game mode is recorded for the update flow, and both menus are
// rebuilt.
namespace nolu {

/// What the menu sync needs of the running program; set-up registers it as a
/// managed record, tests register a fake.
class NativeMenuHost {
 public:
  virtual ~NativeMenuHost() = default;
  virtual std::chrono::steady_clock::time_point now() const = 0;
  /// Rebuilds the tray menu, its tooltip and the dock menu from NativeMenuState.
  virtual void refresh_tray_icon() = 0;
  /// In 5 s, on the main thread, shows an update notice held back for `generation`.
  virtual void schedule_deferred_update(std::uint64_t generation) = 0;
};

struct NativeMenuSync {
  NativeMenuLabels labels;
  bool pet_dock_visible = true;
  std::optional<std::uint32_t> pet_scale;
  std::optional<std::uint32_t> window_opacity;
  std::optional<bool> window_passthrough;
  std::optional<bool> game_mode;
};

/// Stores the call in `state` (values snapped; absent ones left as they are)
/// and records game mode in `deferred` when given. Returns the generation of
/// a deferred display to schedule (game mode turned off).
std::optional<std::uint64_t> store_native_menu_sync(NativeMenuState& state, DeferredAppUpdateState* deferred,
                                                    const NativeMenuSync& sync,
                                                    std::chrono::steady_clock::time_point now);

/// The command: store (when NativeMenuState is registered), schedule, refresh; replies null.
void sync_native_menu(CommandContext& app, NativeMenuLabels labels, bool pet_dock_visible,
                      std::optional<std::uint32_t> pet_scale, std::optional<std::uint32_t> window_opacity,
                      std::optional<bool> window_passthrough, std::optional<bool> game_mode);

}  // namespace nolu
