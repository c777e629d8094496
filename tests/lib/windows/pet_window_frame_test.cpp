#include "lib/windows/pet_window_frame.h"

#include <limits>

#include <gtest/gtest.h>

#include "fake_desk.h"

namespace nolu {
namespace {

using framework::PhysicalRect;
using testing_support::FakeDesk;

TEST(PetWindowFrame, frame_pixels_cover_every_logical_pixel_asked_for) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    MainWindowFramePayload frame;
    double scale;
    std::optional<PhysicalRect> expected;
  } cases[] = {
      {{710, 100, 452, 647}, 1.0, PhysicalRect{710, 100, 452, 647}},
      // 662.4 x 1.25 = 828 and (662.4 + 362.1) x 1.25 = 1280.6: grown outwards to whole pixels.
      {{662.4, 272, 362.1, 538}, 1.25, PhysicalRect{828, 340, 453, 673}},
      {{100.3, 20.7, 452, 537}, 1.5, PhysicalRect{150, 31, 679, 806}},
      {{-20, -10, 100, 100}, 2.0, PhysicalRect{-40, -20, 200, 200}},
      {{0, 0, 0, 100}, 1.0, std::nullopt},
      {{0, 0, 100, -5}, 1.0, std::nullopt},
      {{nan, 0, 100, 100}, 1.0, std::nullopt},
      {{0, 0, inf, 100}, 1.0, std::nullopt},
      {{0, 0, 100, 100}, 0.0, std::nullopt},
  };
  for (const Case& c : cases) {
    auto got = frame_pixels(c.frame, c.scale);
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.frame.x << "," << c.frame.width;
    if (!got) continue;
    EXPECT_EQ(got->x, c.expected->x);
    EXPECT_EQ(got->y, c.expected->y);
    EXPECT_EQ(got->width, c.expected->width);
    EXPECT_EQ(got->height, c.expected->height);
  }
}

TEST(PetWindowFrame, a_frame_is_set_in_the_pixels_of_the_pets_monitor) {
  FakeDesk desk;
  desk.monitor_list = {FakeDesk::monitor("LEFT", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true),
                       FakeDesk::monitor("RIGHT", {1920, 0, 2560, 1440}, {1920, 0, 2560, 1400}, 2.0)};
  desk.add_window("main", {1920, 0, 2560, 1440}, true);
  ASSERT_TRUE(set_main_window_frame(desk, MainWindowFramePayload{710, 100, 452, 647}));
  EXPECT_TRUE(desk.called("main.set_content_frame 1420,200 904x1294"));
  ASSERT_TRUE(set_main_window_frame(desk, std::nullopt));
  EXPECT_TRUE(desk.called("main.set_content_frame whole"));
  // Nothing else changes: the window keeps its place, size and input.
  EXPECT_EQ(desk.calls, (std::vector<std::string>{"main.set_content_frame 1420,200 904x1294",
                                                  "main.set_content_frame whole"}));
}

TEST(PetWindowFrame, refuses_a_frame_without_pixels_and_reports_a_missing_window) {
  FakeDesk desk = FakeDesk::with_pet_window();
  Status refused = set_main_window_frame(desk, MainWindowFramePayload{0, 0, 0, 0});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "invalid window frame");
  EXPECT_FALSE(desk.windows["main"].content_frame.has_value());
  FakeDesk empty;
  EXPECT_FALSE(set_main_window_frame(empty, std::nullopt));
}

}  // namespace
}  // namespace nolu
