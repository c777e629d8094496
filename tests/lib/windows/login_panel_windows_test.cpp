#include <gtest/gtest.h>

#include "fake_desk.h"
#include "lib/windows/login_toast_windows.h"
#include "lib/windows/panel_window.h"

namespace nolu {
namespace {

using framework::PhysicalRect;
using testing_support::FakeDesk;

// The pet window on one 1920 x 1080 monitor at scale 1.
FakeDesk one_monitor() {
  FakeDesk desk;
  desk.monitor_list = {FakeDesk::monitor("LEFT", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.0, true)};
  desk.add_window("main", {0, 0, 1920, 1080}, true);
  return desk;
}

TEST(LoginWindow, opens_stretched_or_compact_by_intent) {
  struct Case {
    const char* name;
    std::optional<std::string> intent;
    std::optional<bool> compact;
    bool already_shown;
    PhysicalRect frame;
    std::vector<std::string> events;
    std::string intent_sent;
  } cases[] = {
      {"no arguments", std::nullopt, std::nullopt, false, {0, 0, 1920, 1080}, {"login-modal-open"}, "login"},
      {"show, compact", "show", true, false, {710, 330, 500, 420}, {"login-modal-open"}, "show"},
      {"Show is login", "Show", false, false, {0, 0, 1920, 1080}, {"login-modal-open"}, "login"},
      {"compact, hidden", std::nullopt, true, false, {711, 342, 498, 396}, {"login-modal-open"}, "login"},
      {"compact, already shown", std::nullopt, true, true, {5, 5, 600, 500}, {}, ""},
  };
  for (const Case& c : cases) {
    FakeDesk desk = one_monitor();
    ASSERT_TRUE(create_login_window(desk));
    desk.windows["login"].visible = c.already_shown;
    if (c.already_shown) desk.windows["login"].frame = {5, 5, 600, 500};
    ASSERT_TRUE(open_login_window(desk, c.intent, c.compact)) << c.name;
    EXPECT_EQ(desk.windows["login"].frame, c.frame) << c.name;
    EXPECT_TRUE(desk.windows["login"].visible) << c.name;
    EXPECT_EQ(desk.event_names(), c.events) << c.name;
    if (!c.events.empty())
      EXPECT_EQ(desk.events[0].second, (nlohmann::json{{"intent", c.intent_sent}})) << c.name;
  }
}

TEST(LoginWindow, refuses_under_the_update_lock_and_answers_a_failed_show) {
  FakeDesk desk = one_monitor();
  desk.update_locked = true;
  EXPECT_EQ(open_login_window(desk, std::nullopt, std::nullopt).error(), "需要先完成版本更新");
  EXPECT_FALSE(desk.has_window("login"));
  desk.update_locked = false;
  desk.maintenance = true;
  EXPECT_TRUE(open_login_window(desk, std::nullopt, std::nullopt));
  EXPECT_FALSE(desk.has_window("login"));
  desk.maintenance = false;
  desk.failures["login.show"] = "cannot map";
  EXPECT_EQ(open_login_window(desk, "show", true).error(), "cannot map");
  EXPECT_TRUE(desk.events.empty());
}

TEST(LoginWindow, fits_its_content_within_the_bounds) {
  struct Case {
    ResizeLoginWindowPayload payload;
    PhysicalRect frame;
  } cases[] = {
      {{320.2, 1000}, {711, 160, 498, 760}},
      {{320.2, 1000, true}, {40, 40, 498, 760}},
      {{640.1, 480}, {640, 300, 641, 480}},
  };
  for (const Case& c : cases) {
    FakeDesk desk = one_monitor();
    desk.add_window("login", {40, 40, 500, 420}, true);
    ASSERT_TRUE(resize_login_window_to_content(desk, c.payload));
    EXPECT_EQ(desk.windows["login"].frame, c.frame) << c.payload.width;
  }
  FakeDesk without = one_monitor();
  EXPECT_TRUE(resize_login_window_to_content(without, {640, 480}));
  EXPECT_FALSE(without.has_window("login"));
}

TEST(ToastWindow, stays_shown_and_click_through_and_only_leaves_the_top_band_when_hidden) {
  FakeDesk desk = one_monitor();
  ASSERT_TRUE(show_toast_window(desk));
  const testing_support::FakeWindow& toast = desk.windows["toast"];
  EXPECT_TRUE(toast.visible && toast.ignore_cursor && toast.always_on_top);
  EXPECT_EQ(toast.frame, (PhysicalRect{0, 0, 1920, 1080}));
  EXPECT_FALSE(desk.called("toast.set_focus"));
  hide_toast_overlay(desk);
  EXPECT_TRUE(toast.visible);
  EXPECT_FALSE(toast.always_on_top);
}

TEST(ToastWindow, folds_its_page_while_it_draws_nothing_and_keeps_covering_the_monitor) {
  FakeDesk desk = one_monitor();
  ASSERT_TRUE(show_toast_window(desk));
  const testing_support::FakeWindow& toast = desk.windows["toast"];
  ASSERT_TRUE(set_toast_overlay_drawn(desk, false));
  EXPECT_TRUE(toast.page_folded);
  EXPECT_TRUE(toast.visible && toast.always_on_top);
  EXPECT_EQ(toast.frame, (PhysicalRect{0, 0, 1920, 1080}));
  ASSERT_TRUE(set_toast_overlay_drawn(desk, true));
  EXPECT_FALSE(toast.page_folded);
  FakeDesk without = one_monitor();
  EXPECT_FALSE(set_toast_overlay_drawn(without, false));
}

TEST(ToastWindow, the_warm_up_reports_a_failed_show) {
  auto desk = std::make_shared<FakeDesk>(one_monitor());
  desk->failures["toast.show"] = "no display";
  warm_up_toast(desk);
  EXPECT_TRUE(desk->problems.empty());  // it runs on the worker pool
  EXPECT_EQ(desk->run_tasks(), 1u);
  EXPECT_EQ(desk->problems, std::vector<std::string>{"[toast] warmup show failed: no display"});
}

class PanelWindow : public ::testing::Test {
 protected:
  void SetUp() override { reset_panel_collapsed(); }
  void TearDown() override { reset_panel_collapsed(); }
  FakeDesk desk = one_monitor();
  MainPassthroughState passthrough;
};

TEST_F(PanelWindow, collapses_and_expands_by_142_within_the_minimum) {
  ASSERT_TRUE(open_panel_window(desk, passthrough, {"bag"}));
  EXPECT_EQ(desk.windows["panel"].frame, (PhysicalRect{410, 160, 1100, 760}));
  struct Step {
    bool collapsed;
    int width;
  } steps[] = {{true, 958}, {true, 958}, {false, 1100}};
  for (const Step& step : steps) {
    ASSERT_TRUE(set_panel_window_collapsed(desk, {step.collapsed}));
    EXPECT_EQ(desk.windows["panel"].frame.width, step.width);
    EXPECT_EQ(panel_collapsed(), step.collapsed);
  }
  // A refused resize leaves the stored layout alone.
  desk.failures["panel.set_size"] = "refused";
  EXPECT_EQ(set_panel_window_collapsed(desk, {true}).error(), "refused");
  EXPECT_FALSE(panel_collapsed());
}

TEST_F(PanelWindow, opens_below_the_pet_and_tells_the_tab) {
  desk.windows["main"].always_on_top = false;
  ASSERT_TRUE(open_panel_window(desk, passthrough, {"atlas"}));
  EXPECT_TRUE(desk.windows["panel"].visible);
  EXPECT_FALSE(desk.windows["panel"].always_on_top);
  EXPECT_TRUE(desk.windows["main"].always_on_top);
  EXPECT_TRUE(desk.called("apply_main_passthrough"));
  EXPECT_EQ(desk.events, (std::vector<std::pair<std::string, nlohmann::json>>{{"panel-open-tab", "atlas"}}));
  EXPECT_TRUE(is_panel_window_open(desk));

  close_panel_and_notify(desk, passthrough);
  EXPECT_FALSE(desk.windows["panel"].visible);
  EXPECT_TRUE(desk.called("resume_hotkeys"));
  EXPECT_EQ(desk.event_names().back(), "plim-panel-window-closed");
  // A closed panel is not closed again, and nothing is announced.
  const std::size_t events = desk.events.size();
  close_panel_and_notify(desk, passthrough);
  EXPECT_EQ(desk.events.size(), events);
}

TEST_F(PanelWindow, a_failed_show_is_answered_and_locks_refuse) {
  desk.failures["panel.show"] = "cannot map";
  EXPECT_EQ(open_panel_window(desk, passthrough, {}).error(), "cannot map");
  desk.update_locked = true;
  EXPECT_EQ(open_panel_window(desk, passthrough, {}).error(), "需要先完成版本更新");
  desk.maintenance = true;
  EXPECT_TRUE(open_panel_window(desk, passthrough, {}));
}

}  // namespace
}  // namespace nolu
