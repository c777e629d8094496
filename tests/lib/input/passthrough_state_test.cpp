#include "lib/input/passthrough_state.h"

#include <gtest/gtest.h>

#include <limits>

namespace nolu {
namespace {

TEST(MainPassthroughState, starts_empty_with_the_ignore_decision_unknown) {
  MainPassthroughState state;
  EXPECT_EQ(read_passthrough_fields(state), MainPassthroughFields{});
  MainPassthroughFields fields = read_passthrough_fields(state);
  EXPECT_TRUE(fields.regions.empty());
  EXPECT_FALSE(fields.dock_menu_anchor.has_value());
  EXPECT_FALSE(fields.dock_menu_open || fields.swallow_next_right_release || fields.force_cursor_ignore ||
               fields.swallow_mouse || fields.window_passthrough);
  EXPECT_EQ(fields.last_applied_ignore, LastAppliedIgnore::unknown);
  EXPECT_EQ(static_cast<int>(LastAppliedIgnore::unknown), 2);
}

TEST(MainPassthroughState, reading_copies_every_field) {
  MainPassthroughState state;
  state.regions = {MainHitRegion{.left = 1, .top = 2, .width = 3, .height = 4, .member_id = 9}};
  state.dock_menu_anchor = DockMenuAnchor{-5, 7};
  state.dock_menu_open = true;
  state.swallow_next_right_release = true;
  state.force_cursor_ignore = true;
  state.swallow_mouse = true;
  state.window_passthrough = true;
  state.last_applied_ignore = LastAppliedIgnore::ignoring;
  MainPassthroughFields fields = read_passthrough_fields(state);
  state.regions.clear();
  ASSERT_EQ(fields.regions.size(), 1u);
  EXPECT_EQ(fields.regions[0].member_id, 9u);
  EXPECT_EQ(fields.dock_menu_anchor, (DockMenuAnchor{-5, 7}));
  EXPECT_TRUE(fields.dock_menu_open && fields.swallow_next_right_release && fields.force_cursor_ignore &&
              fields.swallow_mouse && fields.window_passthrough);
  EXPECT_EQ(fields.last_applied_ignore, LastAppliedIgnore::ignoring);
}

TEST(HitRegions, one_page_pixel_margin_edges_included) {
  const std::vector<MainHitRegion> regions = {{.left = 10, .top = 20, .width = 100, .height = 50}};
  struct Row {
    double x, y;
    bool hit;
  };
  const Row rows[] = {
      {9, 19, true},      {111, 71, true},    {8.99, 40, false}, {111.01, 40, false},
      {50, 18.99, false}, {50, 71.01, false}, {60, 45, true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(page_point_in_hit_regions(regions, r.x, r.y), r.hit) << r.x << "," << r.y;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(page_point_in_hit_regions(regions, nan, 40));
  EXPECT_FALSE(page_point_in_hit_regions({}, 60, 45));
}

TEST(HitRegions, screen_points_are_taken_into_page_pixels) {
  const std::vector<MainHitRegion> regions = {{.left = 100, .top = 100, .width = 20, .height = 20}};
  // Window at physical (1920, 0) with scale 2: page (100..120) is physical 2120..2160.
  EXPECT_TRUE(screen_point_in_hit_regions(regions, 2130, 230, 1920, 0, 2));
  EXPECT_TRUE(screen_point_in_hit_regions(regions, 2118, 198, 1920, 0, 2));
  EXPECT_FALSE(screen_point_in_hit_regions(regions, 2117, 230, 1920, 0, 2));
  EXPECT_FALSE(screen_point_in_hit_regions(regions, 130, 230, 0, 0, 1));
}

}  // namespace
}  // namespace nolu
