#include "lib/input/passthrough_state.h"

#include <cmath>

namespace nolu {

MainPassthroughFields read_passthrough_fields(const MainPassthroughState& state) {
  std::lock_guard lock(state.mutex);
  return MainPassthroughFields{
      .regions = state.regions,
      .dock_menu_anchor = state.dock_menu_anchor,
      .dock_menu_open = state.dock_menu_open,
      .swallow_next_right_release = state.swallow_next_right_release,
      .force_cursor_ignore = state.force_cursor_ignore,
      .swallow_mouse = state.swallow_mouse,
      .window_passthrough = state.window_passthrough,
      .last_applied_ignore = state.last_applied_ignore,
  };
}

bool page_point_in_hit_regions(const std::vector<MainHitRegion>& regions, double x, double y) {
  // Comparisons with NaN are false, so a NaN point falls through every region.
  for (const MainHitRegion& r : regions) {
    if (r.left - 1 <= x && x <= r.left + r.width + 1 && r.top - 1 <= y && y <= r.top + r.height + 1)
      return true;
  }
  return false;
}

bool screen_point_in_hit_regions(const std::vector<MainHitRegion>& regions, double screen_x, double screen_y,
                                 double inner_x, double inner_y, double scale) {
  return page_point_in_hit_regions(regions, (screen_x - inner_x) / scale, (screen_y - inner_y) / scale);
}

}  // namespace nolu
