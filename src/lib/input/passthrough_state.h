#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "lib/commands/payload_records.h"

namespace nolu {

/// A physical screen point (the cursor when the dock menu popped up).
struct DockMenuAnchor {
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const DockMenuAnchor&) const = default;
};

/// The ignore-cursor decision last sent to the pet window.
enum class LastAppliedIgnore : std::uint8_t { not_ignoring = 0, ignoring = 1, unknown = 2 };

/// The pet window's pointer handling, shared by the passthrough commands, the
/// input hook thread, the dock menu, the window placement and the forced
/// update. One instance for the process, registered as managed state.
///
/// Every user locks `mutex`, copies or changes the few fields it needs and
/// unlocks before it calls into the window system, the framework, emits an
/// event or calls another feature; no other lock is ever held with it.
struct MainPassthroughState {
  mutable std::mutex mutex;

  /// The last `regions` given to `set_main_hit_region`; only that command writes them.
  std::vector<MainHitRegion> regions;
  /// Where the cursor was when the dock menu popped up; none when it could not be read.
  std::optional<DockMenuAnchor> dock_menu_anchor;
  bool dock_menu_open = false;
  /// The next right-button release is held back from other programs; only the input hook touches it.
  bool swallow_next_right_release = false;
  /// The pet window's web view always ignores the mouse and its shape is cut to the hit regions.
  bool force_cursor_ignore = false;
  /// The page holds the mouse (a pet is being dragged).
  bool swallow_mouse = false;
  /// `windowPassthrough` of the last `set_main_hit_region`.
  bool window_passthrough = false;
  /// Unknown makes the next apply send its window messages whatever it decides.
  LastAppliedIgnore last_applied_ignore = LastAppliedIgnore::unknown;
};

/// The fields of the record as one value, copied under its lock.
struct MainPassthroughFields {
  std::vector<MainHitRegion> regions;
  std::optional<DockMenuAnchor> dock_menu_anchor;
  bool dock_menu_open = false;
  bool swallow_next_right_release = false;
  bool force_cursor_ignore = false;
  bool swallow_mouse = false;
  bool window_passthrough = false;
  LastAppliedIgnore last_applied_ignore = LastAppliedIgnore::unknown;

  bool operator==(const MainPassthroughFields&) const = default;
};

/// Copies every field under the record's lock (regions included).
MainPassthroughFields read_passthrough_fields(const MainPassthroughState& state);

/// Whether a point given in the pet page's pixels lies on one of the regions,
/// with a margin of one page pixel on every side, edges included. A NaN
/// coordinate matches nothing; an empty list gives false.
bool page_point_in_hit_regions(const std::vector<MainHitRegion>& regions, double x, double y);

/// The same test for a physical screen point: the point is taken into page
/// pixels through the pet window's inner origin (physical) and scale factor.
bool screen_point_in_hit_regions(const std::vector<MainHitRegion>& regions, double screen_x, double screen_y,
                                 double inner_x, double inner_y, double scale);

}  // namespace nolu
