#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "lib/core/shared_records.h"

// An update notice is held back while game mode is on and for 5 s after it
// ends. The menu sync records each change of game mode here; every change to
// off schedules a display that only the latest change may carry out.
namespace nolu {

inline constexpr std::chrono::seconds kDeferredUpdateDelay{5};

/// Records the page's game mode. A change raises the generation; a change to
/// off also sets the suppression to `now` + 5 s and returns the generation
/// the display is to be scheduled with. No change (the first call with off
/// included) records nothing.
std::optional<std::uint64_t> record_game_mode(DeferredAppUpdateState& state, bool game_mode,
                                              std::chrono::steady_clock::time_point now);

/// The scheduled display of `generation`, on the main thread: nothing while
/// game mode is on or after a newer change; otherwise the suppression ends and
/// the held-back detail, if any, is taken out to be shown.
std::optional<AppUpdateAvailableDetail> take_deferred_update(DeferredAppUpdateState& state,
                                                             std::uint64_t generation);

/// Puts a detail whose display failed back, unless another one was held back meanwhile.
void restore_deferred_update(DeferredAppUpdateState& state, AppUpdateAvailableDetail detail);

/// "[UPDATE] deferred display failed: <error>", logged at level error, target "app".
std::string deferred_display_failed_line(const std::string& error);

}  // namespace nolu
