#include "lib/windows/aux_windows.h"

#include <gtest/gtest.h>

#include "fake_desk.h"

namespace nolu {
namespace {

using framework::PhysicalRect;
using testing_support::FakeDesk;

const framework::Monitor kLeft = FakeDesk::monitor("LEFT", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1.0, true);
const framework::Monitor kRight =
    FakeDesk::monitor("RIGHT", {1920, 56, 1280, 1024}, {1920, 56, 1280, 992}, 1.25);

FakeDesk pet_on(const framework::Monitor& monitor) {
  FakeDesk desk;
  desk.monitor_list = {kLeft, monitor};
  desk.add_window("main", monitor.rect, true);
  return desk;
}

TEST(AuxWindows, a_dialog_opens_centred_on_the_pet_monitor_in_its_pixels) {
  struct Case {
    const char* name;
    framework::Monitor monitor;
    PhysicalRect about;
  } cases[] = {
      {"1.25 beside a 1.0 primary", kRight, {2010, 118, 1100, 900}},
      // 1.5 at (1920, 0), 2880 x 1620: logical (1280, 0, 1920, 1080), the dialog at (1800, 180).
      {"1.5",
       FakeDesk::monitor("HI", {1920, 0, 2880, 1620}, {1920, 0, 2880, 1620}, 1.5),
       {2700, 270, 1320, 1080}},
      {"smaller than the dialog",
       FakeDesk::monitor("S", {1920, 0, 800, 600}, {1920, 0, 800, 600}, 1),
       {1920, 0, 880, 720}},
  };
  for (const Case& c : cases) {
    FakeDesk desk = pet_on(c.monitor);
    ASSERT_TRUE(open_about_window(desk)) << c.name;
    EXPECT_EQ(desk.windows["about"].frame, c.about) << c.name;
    EXPECT_TRUE(desk.windows["about"].visible);
    EXPECT_EQ(desk.event_names(), std::vector<std::string>{"about-open"});
  }
}

TEST(AuxWindows, opening_again_recentres_and_announces_again) {
  FakeDesk desk = pet_on(kRight);
  ASSERT_TRUE(open_oss_notice_window(desk));
  desk.windows["oss-notice"].frame = {0, 0, 300, 300};
  ASSERT_TRUE(open_oss_notice_window(desk));
  EXPECT_EQ(desk.windows["oss-notice"].frame, (PhysicalRect{2010, 118, 1100, 900}));
  EXPECT_EQ(desk.event_names(), (std::vector<std::string>{"oss-notice-open", "oss-notice-open"}));
}

TEST(AuxWindows, maintenance_keeps_the_dialog_hidden_and_a_failed_show_is_answered) {
  FakeDesk desk = pet_on(kLeft);
  desk.maintenance = true;
  ASSERT_TRUE(open_about_window(desk));
  EXPECT_FALSE(desk.windows["about"].visible);
  EXPECT_TRUE(desk.events.empty());

  desk.maintenance = false;
  desk.failures["about.show"] = "cannot map";
  EXPECT_EQ(open_about_window(desk).error(), "cannot map");
  EXPECT_TRUE(desk.events.empty());
}

TEST(AuxWindows, monitor_helpers_fall_back_to_the_primary_monitor) {
  FakeDesk desk;
  desk.monitor_list = {kRight, kLeft};
  EXPECT_EQ(center_window_on_main_monitor(desk, 880, 720).error(), "无法获取显示器");
  auto primary = main_monitor_logical_rect(desk);
  ASSERT_TRUE(primary);
  EXPECT_EQ(primary.value().monitor.name, "LEFT");
  desk.monitor_list.clear();
  EXPECT_EQ(main_monitor_logical_rect(desk).error(), "无法获取显示器");
  // Without a monitor the dialog is built at (80, 80).
  FakeDesk lone;
  lone.add_window("main", {0, 0, 10, 10});
  ASSERT_TRUE(build_aux_window(lone, "about", "关于Nolu Moxle", 880, 720));
  EXPECT_EQ(lone.windows["about"].frame, (PhysicalRect{80, 80, 880, 720}));
  EXPECT_TRUE(close_aux_window(lone, "update"));
}

TEST(AuxWindows, sync_moves_only_the_shown_windows_onto_the_pet_monitor) {
  FakeDesk desk = pet_on(kRight);
  desk.add_window("toast", {0, 0, 1920, 1080}, true);
  desk.add_window("login", {710, 342, 500, 420}, true);
  desk.add_window("about", {100, 100, 880, 720}, false);
  sync_aux_windows_to_main_monitor(desk);
  EXPECT_EQ(desk.windows["toast"].frame, kRight.rect);
  EXPECT_EQ(desk.windows["login"].frame, kRight.rect);
  EXPECT_EQ(desk.windows["about"].frame, (PhysicalRect{100, 100, 880, 720}));
  EXPECT_TRUE(desk.calls_on("about").empty());
}

}  // namespace
}  // namespace nolu
