#include "lib/menus/native_menu_sync.h"

#include <mutex>

#include "lib/menus/menu_model.h"
#include "lib/update/deferred_update.h"

namespace nolu {

NativeMenuSnapshot read_native_menu_state(NativeMenuState& state) {
  NativeMenuSnapshot snapshot;
  {
    std::lock_guard lock(state.labels_mutex);
    snapshot.labels = state.labels;
  }
  snapshot.values.pet_dock_visible = state.pet_dock_visible.load();
  snapshot.values.pet_scale = state.pet_scale.load();
  snapshot.values.window_opacity = state.window_opacity.load();
  snapshot.values.window_passthrough = state.window_passthrough.load();
  snapshot.values.game_mode = state.game_mode.load();
  return snapshot;
}

std::optional<std::uint64_t> store_native_menu_sync(NativeMenuState& state, DeferredAppUpdateState* deferred,
                                                    const NativeMenuSync& sync,
                                                    std::chrono::steady_clock::time_point now) {
  {
    std::lock_guard lock(state.labels_mutex);
    state.labels = sync.labels;
  }
  state.pet_dock_visible.store(sync.pet_dock_visible);
  if (sync.pet_scale) state.pet_scale.store(snap_pet_scale(*sync.pet_scale));
  if (sync.window_opacity) state.window_opacity.store(snap_window_opacity(*sync.window_opacity));
  if (sync.window_passthrough) state.window_passthrough.store(*sync.window_passthrough);
  if (!sync.game_mode) return std::nullopt;
  state.game_mode.store(*sync.game_mode);
  if (!deferred) return std::nullopt;
  return record_game_mode(*deferred, *sync.game_mode, now);
}

void sync_native_menu(CommandContext& app, NativeMenuLabels labels, bool pet_dock_visible,
                      std::optional<std::uint32_t> pet_scale, std::optional<std::uint32_t> window_opacity,
                      std::optional<bool> window_passthrough, std::optional<bool> game_mode) {
  auto host = managed_state<NativeMenuHost>(app);
  if (auto state = managed_state<NativeMenuState>(app)) {
    auto deferred = managed_state<DeferredAppUpdateState>(app);
    const auto now = host ? host->now() : std::chrono::steady_clock::now();
    NativeMenuSync sync{std::move(labels), pet_dock_visible,   pet_scale,
                        window_opacity,    window_passthrough, game_mode};
    if (auto generation = store_native_menu_sync(*state, deferred.get(), sync, now); generation && host)
      host->schedule_deferred_update(*generation);
  }
  if (host) host->refresh_tray_icon();
}

}  // namespace nolu
