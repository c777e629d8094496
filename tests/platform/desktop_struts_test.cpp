#include "platform/desktop_struts.h"

#include <gtest/gtest.h>

namespace nolu::platform {
namespace {

using framework::PhysicalRect;

// The two-monitor screen: LEFT 1920 x 1080 at the origin, RIGHT 1280 x 1024
// beside it, their bottoms meeting the screen's bottom.
constexpr int kScreenWidth = 3200;
constexpr int kScreenHeight = 1080;
constexpr PhysicalRect kLeft{0, 0, 1920, 1080};
constexpr PhysicalRect kRight{1920, 56, 1280, 1024};

Strut bottom_strut(std::uint32_t height, std::uint32_t start_x, std::uint32_t end_x) {
  Strut strut;
  strut.bottom = height;
  strut.bottom_start_x = start_x;
  strut.bottom_end_x = end_x;
  return strut;
}

std::vector<ReservedStrip> strips_of(const std::vector<Strut>& struts) {
  std::vector<ReservedStrip> all;
  for (const Strut& strut : struts) {
    auto strips = reserved_strips(strut, kScreenWidth, kScreenHeight);
    all.insert(all.end(), strips.begin(), strips.end());
  }
  return all;
}

TEST(WorkArea, cuts_each_monitor_by_the_struts_that_reach_into_it) {
  Strut left_dock;
  left_dock.left = 60;
  left_dock.left_start_y = 0;
  left_dock.left_end_y = 1079;
  Strut top_of_right_only;  // above RIGHT's top edge (y 56): on no monitor
  top_of_right_only.top = 30;
  top_of_right_only.top_start_x = 1920;
  top_of_right_only.top_end_x = 3199;

  struct Case {
    const char* name;
    std::vector<Strut> struts;
    PhysicalRect left_work, right_work;
  } cases[] = {
      {"no docks", {}, kLeft, kRight},
      {"a tray on RIGHT only", {bottom_strut(32, 1920, 3199)}, kLeft, {1920, 56, 1280, 992}},
      {"two docks on LEFT", {bottom_strut(40, 0, 1919), left_dock}, {60, 0, 1860, 1040}, kRight},
      {"a strut on no monitor", {top_of_right_only}, kLeft, kRight},
      {"an old whole-edge strut",
       {full_edge_strut(0, 0, 0, 40, kScreenWidth, kScreenHeight)},
       {0, 0, 1920, 1040},
       {1920, 56, 1280, 984}},
      {"zero widths keep nothing", {Strut{}}, kLeft, kRight},
  };
  for (const Case& c : cases) {
    const auto strips = strips_of(c.struts);
    EXPECT_EQ(work_area(kLeft, strips), c.left_work) << c.name;
    EXPECT_EQ(work_area(kRight, strips), c.right_work) << c.name;
  }
}

TEST(WorkArea, never_becomes_negative) {
  const auto strips = strips_of({bottom_strut(2000, 0, 3199)});
  const PhysicalRect work = work_area(kLeft, strips);
  EXPECT_EQ(work.width, 1920);
  EXPECT_EQ(work.height, 0);
}

TEST(ReservedStrips, lie_at_their_screen_edge_along_the_given_span) {
  Strut strut;
  strut.right = 50;
  strut.right_start_y = 100;
  strut.right_end_y = 199;
  const auto strips = reserved_strips(strut, kScreenWidth, kScreenHeight);
  ASSERT_EQ(strips.size(), 1u);
  EXPECT_EQ(strips[0].edge, ScreenEdge::right);
  EXPECT_EQ(strips[0].rect, (PhysicalRect{3150, 100, 50, 100}));
}

}  // namespace
}  // namespace nolu::platform
