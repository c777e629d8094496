#include "lib/windows/placement_geometry.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace nolu {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

framework::Monitor monitor(int x, int y, int width, int height, double scale) {
  return {"M", {x, y, width, height}, {x, y, width, height}, scale, false};
}

TEST(CornerPosition, places_and_clamps_by_the_named_corner) {
  struct Case {
    const char* corner;
    framework::Monitor monitor;
    framework::PhysicalSize inner;
    std::optional<LogicalPoint> expected;
  } cases[] = {
      {"bottomRight", monitor(0, 0, 1920, 1080, 1), {400, 400}, LogicalPoint{1520, 632}},
      {"bottomLeft", monitor(0, 0, 1920, 1080, 1), {400, 400}, LogicalPoint{0, 632}},
      {"topRight", monitor(0, 0, 1920, 1080, 1), {400, 400}, LogicalPoint{1520, 0}},
      {"topLeft", monitor(0, 0, 1920, 1080, 1), {400, 400}, LogicalPoint{0, 0}},
      // Logical pixels of a 1.25 monitor right of the first: (1536, 44.8, 1024, 819.2).
      {"bottomRight", monitor(1920, 56, 1280, 1024, 1.25), {500, 500}, LogicalPoint{2160, 416}},
      // Taller than the monitor less the margin: at its top; wider: at its left edge.
      {"bottomRight", monitor(0, 0, 1920, 1080, 1), {400, 1040}, LogicalPoint{1520, 0}},
      {"bottomLeft", monitor(0, 0, 1920, 1080, 1), {2000, 1200}, LogicalPoint{0, 0}},
      {"topRight", monitor(-1920, 0, 1920, 1080, 1), {3000, 100}, LogicalPoint{-1920, 0}},
      // Other names, or the names in other letter case, do not move the window.
      {"BottomRight", monitor(0, 0, 1920, 1080, 1), {400, 400}, std::nullopt},
      {"center", monitor(0, 0, 1920, 1080, 1), {400, 400}, std::nullopt},
      {"", monitor(0, 0, 1920, 1080, 1), {400, 400}, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(corner_position(c.monitor, c.inner, c.corner), c.expected) << c.corner;
}

TEST(PhysicalGeometry, uses_the_scale_of_the_monitor_the_window_goes_to) {
  const framework::Monitor right = monitor(1920, 56, 1280, 1024, 1.25);
  EXPECT_EQ(physical_point(right, {1608, 94.4}), (framework::PhysicalPoint{2010, 118}));
  EXPECT_EQ(physical_size(right, {880, 720}), (framework::PhysicalSize{1100, 900}));
  // Sizes stay within what a window can have.
  EXPECT_EQ(physical_size(right, {kNaN, 0}), (framework::PhysicalSize{1, 1}));
  EXPECT_EQ(physical_size(right, {kInfinity, -5}), (framework::PhysicalSize{kLargestWindowSide, 1}));
}

TEST(ContentSize, every_side_is_at_least_one) {
  struct Case {
    double width, height;
    LogicalSize expected;
  } cases[] = {{300, 200, {300, 200}}, {0, 0, {1, 1}},       {kNaN, 10, {1, 10}},
               {-4, kNaN, {1, 1}},     {0.5, 2.5, {1, 2.5}}, {kInfinity, 3, {kInfinity, 3}}};
  for (const Case& c : cases)
    EXPECT_EQ(content_size(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST(LoginFitSize, rounds_up_and_keeps_within_the_bounds) {
  struct Case {
    double width, height;
    LogicalSize expected;
  } cases[] = {{320.2, 1000, {498, 760}},           {640.1, 480, {641, 480}},
               {900.01, 395.5, {900, 396}},         {kNaN, kNaN, {498, 396}},
               {kInfinity, -kInfinity, {900, 396}}, {0, 0, {498, 396}}};
  for (const Case& c : cases)
    EXPECT_EQ(login_fit_size(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST(PanelSizes, switching_layouts_moves_the_width_by_142_within_the_minimum) {
  struct Case {
    LogicalSize current;
    bool collapsed;
    LogicalSize expected;
  } cases[] = {
      {{1100, 760}, true, {958, 760}},   {{1300, 760}, true, {1158, 760}}, {{958, 760}, false, {1100, 760}},
      {{1000, 800}, false, {1142, 800}}, {{900, 500}, true, {958, 760}},   {{kNaN, kNaN}, true, {958, 760}},
      {{kNaN, 700}, false, {1100, 760}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(panel_switched_size(c.current, c.collapsed), c.expected)
        << c.current.width << "x" << c.current.height << (c.collapsed ? " collapse" : " expand");
}

TEST(PanelSizes, an_unchanged_layout_only_grows_a_panel_below_its_minimum) {
  struct Case {
    LogicalSize current;
    bool collapsed;
    std::optional<LogicalSize> expected;
  } cases[] = {
      {{1099.6, 760}, false, std::nullopt},           {{1099, 760}, false, LogicalSize{1100, 760}},
      {{1300, 759.4}, false, LogicalSize{1300, 760}}, {{958, 760}, true, std::nullopt},
      {{900, 760}, true, LogicalSize{958, 760}},      {{kNaN, 760}, true, std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(panel_grown_size(c.current, c.collapsed), c.expected)
        << c.current.width << "x" << c.current.height;
}

TEST(WorkAreaInsets, are_raised_to_zero_and_scaled) {
  // A 40 px taskbar at the bottom of a 1.25 monitor is 32 logical pixels.
  EXPECT_EQ(work_area_insets({0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.25), (TaskbarInsets{0, 0, 0, 32}));
  // No taskbar: zeros, not the fallback.
  EXPECT_EQ(work_area_insets({1920, 56, 1280, 1024}, {1920, 56, 1280, 1024}, 1.25), (TaskbarInsets{}));
  // A work area beyond its monitor gives no negative inset.
  EXPECT_EQ(work_area_insets({0, 0, 100, 100}, {-10, 5, 120, 100}, 1), (TaskbarInsets{0, 5, 0, 0}));
  EXPECT_EQ(insets_json({1, 2, 3, 4.5}).dump(), R"({"left":1.0,"top":2.0,"right":3.0,"bottom":4.5})");
}

}  // namespace
}  // namespace nolu
