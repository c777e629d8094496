#include "lib/windows/pet_window_placement.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "fake_desk.h"
#include "lib/input/foreground_window.h"

namespace nolu {
namespace {

using framework::PhysicalRect;
using testing_support::FakeDesk;

const framework::Monitor kLeft = FakeDesk::monitor("LEFT", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1.0, true);
const framework::Monitor kRight =
    FakeDesk::monitor("RIGHT", {1920, 56, 1280, 1024}, {1920, 56, 1280, 992}, 1.25);

class PetWindowPlacement : public ::testing::Test {
 protected:
  void SetUp() override {
    desk.monitor_list = {kLeft, kRight};
    desk.add_window("main", {0, 0, 400, 400}, true);
    desk.add_window("panel", {500, 100, 1100, 760}, true).always_on_top = true;
  }
  void TearDown() override { finish_main_window_monitor_switch(desk, passthrough); }

  bool resynced() const {
    return desk.called("apply_main_passthrough") && desk.called("main.set_focusable false");
  }

  FakeDesk desk;
  MainPassthroughState passthrough;
};

TEST_F(PetWindowPlacement, corner_placement_moves_within_the_monitor) {
  struct Case {
    const char* position;
    PhysicalRect main;
    std::optional<std::string> move;  // none: the window stays
  } cases[] = {
      {"bottomRight", {0, 0, 400, 400}, "main.set_position 1520,632"},
      {"bottomRight", {0, 0, 400, 1050}, "main.set_position 1520,0"},
      {"topLeft", {2000, 100, 500, 500}, "main.set_position 1920,56"},
      // RIGHT in logical pixels: (1536, 44.8) 1024 x 819.2; 400 x 400 physical is 320 logical.
      {"bottomRight", {2000, 100, 400, 400}, "main.set_position 2800,620"},
      {"bottomright", {0, 0, 400, 400}, std::nullopt},
      {"middle", {0, 0, 400, 400}, std::nullopt},
  };
  for (const Case& c : cases) {
    desk.calls.clear();
    desk.windows["main"].frame = c.main;
    ASSERT_TRUE(apply_main_window_position(desk, passthrough, {true, c.position, true})) << c.position;
    std::vector<std::string> moves;
    for (const std::string& call : desk.calls)
      if (call.rfind("main.set_position", 0) == 0) moves.push_back(call);
    EXPECT_EQ(moves, c.move ? std::vector<std::string>{*c.move} : std::vector<std::string>{}) << c.position;
    EXPECT_TRUE(desk.windows["main"].always_on_top);
    EXPECT_TRUE(resynced()) << c.position;
  }
}

TEST_F(PetWindowPlacement, without_a_move_the_pet_is_put_back_on_top_above_the_panel) {
  ASSERT_TRUE(apply_main_window_position(desk, passthrough, {true, "topLeft", false}));
  EXPECT_TRUE(desk.called("main.raise"));
  EXPECT_FALSE(desk.windows["panel"].always_on_top);
  EXPECT_EQ(desk.windows["main"].frame, (PhysicalRect{0, 0, 400, 400}));
  EXPECT_EQ(passthrough.last_applied_ignore, LastAppliedIgnore::unknown);
}

TEST_F(PetWindowPlacement, errors_name_the_missing_window_or_monitor) {
  desk.monitor_list.clear();
  EXPECT_EQ(apply_main_window_position(desk, passthrough, {false, "topLeft", true}).error(),
            "无法获取显示器");
  EXPECT_TRUE(resynced());  // the first resync ran before the monitor was asked for
  desk.failures["main.set_always_on_top"] = "refused";
  EXPECT_EQ(apply_main_window_position(desk, passthrough, {false, "topLeft", true}).error(), "refused");

  FakeDesk empty;
  EXPECT_EQ(apply_main_window_position(empty, passthrough, {true, "topLeft", true}).error(), "主窗口未找到");
  EXPECT_EQ(set_main_skip_taskbar(empty, passthrough, true).error(), "主窗口未找到");
  EXPECT_EQ(set_main_window_content_bounds(empty, passthrough, {10, 10}).error(), "主窗口未找到");
  EXPECT_EQ(set_main_window_fullscreen_shell(empty, passthrough).error(), "主窗口未找到");
  EXPECT_EQ(sync_main_window_to_current_monitor(empty, passthrough).error(), "主窗口未找到");
  EXPECT_TRUE(empty.calls.empty());
}

TEST_F(PetWindowPlacement, content_bounds_move_only_with_both_coordinates_and_size_at_least_one) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    SetMainContentBoundsPayload payload;
    PhysicalRect main;
    bool resync;
  } cases[] = {
      {"both", {300, 200, 10, 20}, {10, 20, 300, 200}, true},
      {"only x", {300, 200, 10, std::nullopt}, {0, 0, 300, 200}, true},
      {"zero and NaN", {0, kNaN}, {0, 0, 1, 1}, true},
      {"no refresh", {50, 60, 5, 6, true}, {5, 6, 50, 60}, false},
      // On RIGHT the page's logical pixels are 1.25 physical ones.
      {"on RIGHT", {400, 320, 1600, 100}, {2000, 125, 500, 400}, true},
  };
  for (const Case& c : cases) {
    desk.calls.clear();
    desk.windows["main"].frame = {0, 0, 400, 400};
    if (std::string(c.name) == "on RIGHT") desk.windows["main"].frame = {2000, 100, 400, 400};
    ASSERT_TRUE(set_main_window_content_bounds(desk, passthrough, c.payload)) << c.name;
    EXPECT_EQ(desk.windows["main"].frame, c.main) << c.name;
    EXPECT_EQ(desk.called("apply_main_passthrough"), c.resync) << c.name;
  }
  desk.failures["main.set_position"] = "cannot move";
  desk.windows["main"].frame = {0, 0, 400, 400};
  desk.calls.clear();
  EXPECT_EQ(set_main_window_content_bounds(desk, passthrough, {30, 30, 1, 1}).error(), "cannot move");
  EXPECT_TRUE(desk.calls_on("main") == std::vector<std::string>{"set_position 1,1"});
}

TEST_F(PetWindowPlacement, a_monitor_switch_runs_one_at_a_time_until_finished) {
  ASSERT_TRUE(set_main_window_monitor_bounds(desk, passthrough, {1920, 56, 1280, 1024}));
  EXPECT_EQ(desk.windows["main"].frame, (PhysicalRect{1920, 56, 1280, 1024}));
  EXPECT_TRUE(desk.overlay_suspended);
  EXPECT_TRUE(main_monitor_switch_in_progress());

  desk.calls.clear();
  EXPECT_EQ(set_main_window_monitor_bounds(desk, passthrough, {0, 0, 1920, 1080}).error(),
            "monitor switch already in progress");
  EXPECT_TRUE(desk.calls.empty());
  EXPECT_EQ(desk.windows["main"].frame, (PhysicalRect{1920, 56, 1280, 1024}));

  finish_main_window_monitor_switch(desk, passthrough);
  EXPECT_FALSE(desk.overlay_suspended);
  EXPECT_FALSE(main_monitor_switch_in_progress());
  EXPECT_FALSE(desk.windows["panel"].always_on_top);
  // Finishing again, without a switch, is fine.
  finish_main_window_monitor_switch(desk, passthrough);
  EXPECT_FALSE(main_monitor_switch_in_progress());
}

TEST_F(PetWindowPlacement, a_failed_switch_shows_the_overlay_again_and_frees_the_flag) {
  struct Case {
    const char* name;
    SetMainMonitorBoundsPayload bounds;
    std::string failure;  // "label.operation" made to fail
    std::string error;
  } cases[] = {
      {"height 0", {0, 0, 1920, 0}, "", "invalid monitor bounds"},
      {"width 0", {0, 0, 0, 1080}, "", "invalid monitor bounds"},
      {"no native window", {0, 0, 1920, 1080}, "main.native_id", "no window id"},
      {"move refused", {0, 0, 1920, 1080}, "main.set_position", "no window id"},
  };
  for (const Case& c : cases) {
    desk.failures.clear();
    if (!c.failure.empty()) desk.failures[c.failure] = "no window id";
    EXPECT_EQ(set_main_window_monitor_bounds(desk, passthrough, c.bounds).error(), c.error) << c.name;
    EXPECT_FALSE(desk.overlay_suspended) << c.name;
    EXPECT_FALSE(main_monitor_switch_in_progress()) << c.name;
  }
}

TEST_F(PetWindowPlacement, a_page_gone_mid_switch_has_it_finished) {
  finish_monitor_switch_if_pending(desk, passthrough);
  EXPECT_FALSE(desk.called("suspend_native_input_overlay false"));  // nothing under way: nothing done
  ASSERT_TRUE(set_main_window_monitor_bounds(desk, passthrough, {1920, 56, 1280, 1024}));
  finish_monitor_switch_if_pending(desk, passthrough);
  EXPECT_FALSE(main_monitor_switch_in_progress());
  EXPECT_FALSE(desk.overlay_suspended);
  EXPECT_TRUE(set_main_window_monitor_bounds(desk, passthrough, {0, 0, 1920, 1080}));
}

TEST_F(PetWindowPlacement, the_fullscreen_shell_covers_the_monitor_in_its_own_pixels) {
  desk.windows["main"].frame = {2500, 300, 200, 200};
  ASSERT_TRUE(set_main_window_fullscreen_shell(desk, passthrough));
  EXPECT_EQ(desk.windows["main"].frame, (PhysicalRect{1920, 56, 1280, 1024}));
  EXPECT_TRUE(resynced());
}

TEST_F(PetWindowPlacement, skip_taskbar_is_applied_then_resynced) {
  ASSERT_TRUE(set_main_skip_taskbar(desk, passthrough, true));
  EXPECT_TRUE(desk.windows["main"].skip_taskbar);
  EXPECT_TRUE(resynced());
  desk.failures["main.set_skip_taskbar"] = "no";
  EXPECT_EQ(set_main_skip_taskbar(desk, passthrough, false).error(), "no");
}

TEST_F(PetWindowPlacement, focus_goes_back_to_a_shown_window_of_another_program) {
  const std::uint64_t main_id = desk.windows["main"].id;
  struct Case {
    const char* name;
    std::uint64_t remembered;
    platform::WindowPresence presence;
    std::string text;
  } cases[] = {
      {"shown editor",
       0x2c00003,
       {true, 913},
       "restore-focus target=0x2c00003 valid=true before=0x4000001 target-thread=913 attached=false "
       "accepted=true after=0x2c00003"},
      {"hidden",
       0x2c00003,
       {false, 913},
       "restore-focus target=0x2c00003 valid=false before=0x4000001 target-thread=0 attached=false "
       "accepted=false after=0x4000001"},
      {"the pet window",
       main_id,
       {true, 4242},
       "restore-focus target=0x4000001 valid=false before=0x4000001 target-thread=0 attached=false "
       "accepted=false after=0x4000001"},
      {"none",
       0,
       {},
       "restore-focus target=0x0 valid=false before=0x4000001 target-thread=0 attached=false accepted=false "
       "after=0x4000001"},
  };
  for (const Case& c : cases) {
    desk.active = main_id;
    desk.presences = {{c.remembered, c.presence}};
    remember_foreground_window(c.remembered);
    EXPECT_EQ(restore_foreground_window(desk), c.text) << c.name;
  }
  remember_foreground_window(0);
  desk.failures["main.native_id"] = "gone";
  EXPECT_EQ(restore_foreground_window(desk), "restore-main-hwnd unavailable");
}

}  // namespace
}  // namespace nolu
