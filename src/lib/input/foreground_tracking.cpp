#include "lib/input/foreground_tracking.h"

#include "lib/input/foreground_window.h"

namespace nolu {

void publish_active_window(platform::ActiveWindowSource& source, WindowSnapshotCell& cell) {
  platform::ActiveWindow active = source.active_window();
  auto published = cell.read();
  if (published->foreground_window == active.window && published->foreground_class == active.class_name)
    return;
  cell.update([&](WindowSnapshot& snapshot) {
    snapshot.foreground_window = active.window;
    snapshot.foreground_class = active.class_name;
  });
}

Status on_active_window_notices(platform::ActiveWindowSource& source, WindowSnapshotCell& cell) {
  for (;;) {
    Result<bool> changed = source.take_notices();
    if (!changed) return fail(changed.error());
    if (!changed.value()) return ok_status();
    publish_active_window(source, cell);
  }
}

void remember_start_foreground_window(platform::ActiveWindowSource& source) {
  remember_foreground_window(source.active_window().window);
}

}  // namespace nolu
