#include "framework/monitor_model.h"

#include <limits>

#include <gtest/gtest.h>

namespace nolu::framework {
namespace {

std::vector<Monitor> two_monitors() {
  // A 1.0 monitor at the origin and a 1.5 monitor to its right (2880 x 1620 physical).
  return {{"left", {0, 0, 1920, 1080}, {0, 0, 1920, 1048}, 1.0, true},
          {"right", {1920, 0, 2880, 1620}, {1920, 0, 2880, 1620}, 1.5, false}};
}

TEST(MonitorModel, logical_rect_divides_each_value_by_the_scale) {
  EXPECT_EQ(to_logical({1920, 0, 2880, 1620}, 1.5), (LogicalRect{1280, 0, 1920, 1080}));
}

TEST(MonitorModel, scale_override_accepts_only_sane_numbers) {
  struct Case {
    std::optional<std::string> text;
    std::optional<ScaleOverride> expected;
  } cases[] = {{"1.5", ScaleOverride{1.5, {}}},
               {"2", ScaleOverride{2.0, {}}},
               {"LEFT=1,RIGHT=1.25", ScaleOverride{std::nullopt, {{"LEFT", 1.0}, {"RIGHT", 1.25}}}},
               {"RIGHT=1.25", ScaleOverride{std::nullopt, {{"RIGHT", 1.25}}}},
               {std::nullopt, std::nullopt},
               {"", std::nullopt},
               {"abc", std::nullopt},
               {"1.5x", std::nullopt},
               {"0", std::nullopt},
               {"-1", std::nullopt},
               {"nan", std::nullopt},
               {"100", std::nullopt},
               {"LEFT=1,LEFT=2", std::nullopt},
               {"LEFT=1,", std::nullopt},
               {"=1.25", std::nullopt},
               {"LEFT=9", std::nullopt},
               {"LEFT=1,RIGHT", std::nullopt}};
  for (const auto& c : cases)
    EXPECT_EQ(parse_scale_override(c.text), c.expected) << c.text.value_or("<unset>");
}

TEST(MonitorModel, scale_override_by_name_leaves_other_monitors_alone) {
  const ScaleOverride by_name = *parse_scale_override("LEFT=1,RIGHT=1.25");
  EXPECT_EQ(by_name.scale_for("RIGHT"), 1.25);
  EXPECT_EQ(by_name.scale_for("LEFT"), 1.0);
  EXPECT_EQ(by_name.scale_for("HDMI-1"), std::nullopt);
  EXPECT_EQ(parse_scale_override("1.5")->scale_for("HDMI-1"), 1.5);
}

TEST(MonitorModel, monitor_lookups) {
  auto monitors = two_monitors();
  EXPECT_EQ(monitor_from_point(monitors, {1919, 500})->name, "left");
  EXPECT_EQ(monitor_from_point(monitors, {1920, 500})->name, "right");
  EXPECT_EQ(monitor_from_point(monitors, {-1, 0}), nullptr);
  EXPECT_EQ(primary_monitor(monitors)->name, "left");
  // Mostly on the right monitor.
  EXPECT_EQ(monitor_for_rect(monitors, {1800, 100, 400, 400})->name, "right");
  // Off every monitor: the nearest one.
  EXPECT_EQ(monitor_for_rect(monitors, {6000, 100, 10, 10})->name, "right");
}

TEST(MonitorModel, logical_point_lands_on_the_monitor_whose_logical_rect_holds_it) {
  auto monitors = two_monitors();
  EXPECT_EQ(logical_point_to_physical(monitors, 100, 100), (PhysicalPoint{100, 100}));
  // Only the right monitor (logical 1280..3200 at scale 1.5) holds x = 2000.
  EXPECT_EQ(logical_point_to_physical(monitors, 2000, 180), (PhysicalPoint{3000, 270}));
  // Mixed scales make logical rectangles overlap; the first monitor holding the point wins.
  EXPECT_EQ(logical_point_to_physical(monitors, 1800, 180), (PhysicalPoint{1800, 180}));
  // Outside every monitor: the primary monitor's scale.
  EXPECT_EQ(logical_point_to_physical(monitors, -10, -10), (PhysicalPoint{-10, -10}));
}

TEST(MonitorModel, page_positions_and_sizes_become_physical) {
  EXPECT_EQ(physical_position_from_json({{"type", "Logical"}, {"x", 10.3}, {"y", -4}}, 1.5).value(),
            (PhysicalPoint{15, -6}));
  EXPECT_EQ(physical_position_from_json({{"type", "Physical"}, {"x", 10}, {"y", 20}}, 1.5).value(),
            (PhysicalPoint{10, 20}));
  EXPECT_EQ(physical_size_from_json({{"type", "Logical"}, {"width", 880}, {"height", 720}}, 1.5).value(),
            (PhysicalSize{1320, 1080}));
  const nlohmann::json bad[] = {{{"x", 1}, {"y", 2}},
                                {{"type", "Screen"}, {"x", 1}, {"y", 2}},
                                {{"type", "Logical"}, {"x", "1"}, {"y", 2}},
                                nlohmann::json::array()};
  for (const auto& value : bad) EXPECT_FALSE(physical_position_from_json(value, 1.0).ok()) << value.dump();
  EXPECT_FALSE(physical_size_from_json({{"type", "Physical"}, {"width", -1}, {"height", 2}}, 1.0).ok());
}

TEST(MonitorModel, a_window_size_is_held_to_the_box_around_every_monitor) {
  // The two monitors span 4800 x 1620 physical pixels; a third above them reaches higher and further left.
  auto monitors = two_monitors();
  struct Case {
    PhysicalSize asked, kept;
  };
  const std::vector<Case> cases = {
      {{800, 600}, {800, 600}},
      {{4800, 1620}, {4800, 1620}},
      {{4801, 1621}, {4800, 1620}},
      {{std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}, {4800, 1620}},
      {{std::numeric_limits<int>::max(), 300}, {4800, 300}},
      {{0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(fit_to_desktop(c.asked, monitors), c.kept) << c.asked.width << "x" << c.asked.height;
  }
  monitors.push_back({"top", {-500, -1000, 1000, 1000}, {-500, -1000, 1000, 1000}, 1.0, false});
  EXPECT_EQ(fit_to_desktop({10000, 10000}, monitors), (PhysicalSize{5300, 2620}));
  // With no monitor known the size stays as asked.
  EXPECT_EQ(fit_to_desktop({10000, 10000}, {}), (PhysicalSize{10000, 10000}));
}

TEST(MonitorModel, monitor_json_has_the_bridge_shape) {
  auto json = monitor_to_json(two_monitors()[1]);
  EXPECT_EQ(json["name"], "right");
  EXPECT_EQ(json["position"], (nlohmann::json{{"x", 1920}, {"y", 0}}));
  EXPECT_EQ(json["size"], (nlohmann::json{{"width", 2880}, {"height", 1620}}));
  EXPECT_EQ(json["scaleFactor"], 1.5);
  EXPECT_EQ(json["workArea"]["size"]["height"], 1620);
}

}  // namespace
}  // namespace nolu::framework
