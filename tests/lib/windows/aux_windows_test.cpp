#include "lib/windows/aux_windows.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_desk.h"

namespace nolu {
namespace {

using framework::PhysicalRect;
using testing_support::FakeDesk;
using testing_support::FakeWindow;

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

TEST(AuxWindows, sync_carries_a_shown_window_at_its_logical_size_across_scales) {
  struct Case {
    const char* label;
    framework::Monitor from, to;
    PhysicalRect before, after;
  } cases[] = {
      // RIGHT in logical pixels: (1536, 44.8) 1024 x 819.2.
      {"panel", kLeft, kRight, {410, 160, 1100, 760}, {1920, 93, 1375, 950}},
      {"panel", kRight, kLeft, {1920, 93, 1375, 950}, {410, 160, 1100, 760}},
      {"update", kLeft, kRight, {670, 240, 580, 600}, {2198, 193, 725, 750}},
      {"about", kLeft, kRight, {520, 180, 880, 720}, {2010, 118, 1100, 900}},
      {"oss-notice", kRight, kLeft, {2010, 118, 1100, 900}, {520, 180, 880, 720}},
  };
  for (const Case& c : cases) {
    FakeDesk desk = pet_on(c.from);
    desk.monitor_list = {kLeft, kRight};
    FakeWindow& window = desk.add_window(c.label, c.before, true);
    window.resizable = std::string_view(c.label) == "panel";
    window.min_size = {c.before.width, c.before.height};
    desk.windows["main"].frame = c.to.rect;
    sync_aux_windows_to_main_monitor(desk);
    EXPECT_EQ(desk.windows[c.label].frame, c.after) << c.label << " to " << c.to.name;
  }
}

TEST(AuxWindows, sync_keeps_a_larger_panel_and_lifts_a_smaller_one_to_its_minimum) {
  FakeDesk desk = pet_on(kRight);
  desk.windows["main"].frame = kLeft.rect;
  FakeWindow& panel = desk.add_window("panel", {0, 0, 1300, 800}, true);
  desk.windows["main"].frame = kRight.rect;
  sync_aux_windows_to_main_monitor(desk);
  EXPECT_EQ(panel.frame.width, 1625);
  EXPECT_EQ(panel.frame.height, 1000);
  EXPECT_EQ(panel.min_size, (framework::PhysicalSize{1375, 950}));
  panel.frame = {1920, 56, 900, 700};  // below its minimum, as a smaller scale left it
  desk.windows["main"].frame = kLeft.rect;
  sync_aux_windows_to_main_monitor(desk);
  EXPECT_EQ(panel.frame, (PhysicalRect{410, 160, 1100, 760}));
}

TEST(AuxWindows, the_forced_update_stays_in_front_of_a_dialog_opened_after_it) {
  FakeDesk desk = pet_on(kLeft);
  desk.add_window("update", {670, 240, 580, 600}, true);
  desk.update_locked = true;
  ASSERT_TRUE(open_about_window(desk));
  const std::vector<std::string> calls = desk.calls;
  const auto about_shown = std::find(calls.begin(), calls.end(), "about.show");
  ASSERT_NE(about_shown, calls.end());
  EXPECT_EQ(std::vector<std::string>(about_shown, calls.end()),
            (std::vector<std::string>{"about.show", "about.set_focus", "update.raise", "update.set_focus_for_user"}));
  EXPECT_EQ(desk.event_names(), std::vector<std::string>{"about-open"});

  // Without the lock a dialog takes the front as usual.
  desk.update_locked = false;
  desk.calls.clear();
  ASSERT_TRUE(open_about_window(desk));
  EXPECT_TRUE(desk.calls_on("update").empty());
}

}  // namespace
}  // namespace nolu
