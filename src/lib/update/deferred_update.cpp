#include "lib/update/deferred_update.h"

#include <mutex>

namespace nolu {

std::optional<std::uint64_t> record_game_mode(DeferredAppUpdateState& state, bool game_mode,
                                              std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(state.mutex);
  if (state.game_mode_active == game_mode) return std::nullopt;
  state.game_mode_active = game_mode;
  ++state.generation;
  if (game_mode) {
    state.suppressed_until.reset();
    return std::nullopt;
  }
  state.suppressed_until = now + kDeferredUpdateDelay;
  return state.generation;
}

std::optional<AppUpdateAvailableDetail> take_deferred_update(DeferredAppUpdateState& state,
                                                             std::uint64_t generation) {
  std::lock_guard lock(state.mutex);
  if (state.game_mode_active || state.generation != generation) return std::nullopt;
  state.suppressed_until.reset();
  std::optional<AppUpdateAvailableDetail> detail = std::move(state.pending);
  state.pending.reset();
  return detail;
}

void restore_deferred_update(DeferredAppUpdateState& state, AppUpdateAvailableDetail detail) {
  std::lock_guard lock(state.mutex);
  if (!state.pending) state.pending = std::move(detail);
}

std::string deferred_display_failed_line(const std::string& error) {
  return "[UPDATE] deferred display failed: " + error;
}

}  // namespace nolu
