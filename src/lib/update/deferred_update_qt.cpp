#include "lib/update/deferred_update_qt.h"

#include "lib/core/app_log.h"
#include "lib/update/deferred_update.h"
#include "lib/update/update_window_qt.h"

namespace nolu {

void show_deferred_update(const framework::AppHandle& app, std::uint64_t generation) {
  auto state = app.state<DeferredAppUpdateState>();
  if (!state) return;
  auto detail = take_deferred_update(*state, generation);
  if (!detail) return;
  if (Status shown = show_update_window(app, *detail); !shown) {
    restore_deferred_update(*state, std::move(*detail));
    app_log(LogLevel::error, "app", deferred_display_failed_line(shown.error()));
  }
}

}  // namespace nolu
