// The dock menu popup and its cancelling on a fake desktop: stage events in
// order, errors that still restore everything, the screen point, and which
// presses close the open menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "lib/menus/dock_popup.h"
#include "lib/menus/menu_model.h"

namespace nolu {
namespace {

/// A desktop whose popup returns a scripted choice; every call is recorded.
class FakeDockHost : public DockMenuHost {
 public:
  bool main_exists() override { return main; }
  std::optional<ScreenPoint> cursor_position() override { return cursor; }
  void suspend_native_input_overlay(bool suspend) override {
    calls.push_back(suspend ? "overlay suspended" : "overlay resumed");
  }
  void clear_panel_always_on_top() override { calls.push_back("panel not on top"); }
  void emit_debug(const std::string& text) override { calls.push_back("debug: " + text); }
  std::optional<DockSnapshotFacts> snapshot_facts() override { return facts; }
  Result<DockAnchorWindow> anchor_window() override {
    if (anchor_error) return fail(*anchor_error);
    return anchor;
  }
  Result<std::optional<std::size_t>> show_menu(
      const framework::MenuSpec& menu,
      const std::function<Result<ScreenPoint>(std::size_t)>& place) override {
    auto at = place(count_override ? *count_override : framework::menu_command_ids(menu).size());
    if (!at) return fail(at.error());
    shown_at = at.value();
    calls.push_back("menu shown");
    // While the menu is open the state says so.
    if (during_show) during_show();
    return choice;
  }
  void dispatch(const std::string& id) override { calls.push_back("dispatch " + id); }
  std::optional<OpenDockMenu> open_menu() override { return open; }
  bool cancel_open_menu() override {
    calls.push_back("cancel");
    return true;
  }
  bool send_escape_to_open_menu() override {
    calls.push_back("escape");
    return true;
  }
  Status run_popup_on_main(const std::function<Status()>& popup) override {
    calls.push_back("to main");
    return popup();
  }

  bool main = true;
  std::optional<ScreenPoint> cursor = ScreenPoint{300, 400};
  std::optional<DockSnapshotFacts> facts = DockSnapshotFacts{0x2a00007, 0x1c00003, "XTerm", 0, ""};
  DockAnchorWindow anchor{0x2a00007, 100, 200, 1.0};
  std::optional<std::string> anchor_error;
  std::optional<std::size_t> count_override;
  std::optional<std::size_t> choice;
  std::function<void()> during_show;
  std::optional<ScreenPoint> shown_at;
  std::optional<OpenDockMenu> open;
  std::vector<std::string> calls;
};

class DockPopup : public testing::Test {
 protected:
  void SetUp() override { menu_state.menu = full_menu; }
  Status popup(double x = 10, double y = 20, bool locked = false) {
    return popup_main_dock_context_menu(host, locked, menu_state, passthrough, x, y);
  }
  std::vector<std::string> debug_texts() const {
    std::vector<std::string> texts;
    for (const std::string& call : host.calls)
      if (call.rfind("debug: ", 0) == 0) texts.push_back(call.substr(7));
    return texts;
  }
  void expect_restored() {
    EXPECT_EQ(menu_state.menu, full_menu);
    EXPECT_FALSE(passthrough.dock_menu_open);
    EXPECT_FALSE(passthrough.swallow_mouse);
    EXPECT_FALSE(passthrough.dock_menu_anchor);
    ASSERT_GE(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[host.calls.size() - 3], "overlay resumed");
    EXPECT_EQ(host.calls[host.calls.size() - 2], "panel not on top");
  }

  FakeDockHost host;
  std::shared_ptr<const framework::MenuSpec> full_menu = std::make_shared<const framework::MenuSpec>(
      build_dock_menu(default_native_menu_labels(), MenuValues{}));
  DockMenuState menu_state;
  MainPassthroughState passthrough;
};

const std::string kPre =
    "pre-popup main=0x2a00007 foreground=0x1c00003[XTerm] active=0x0[none] style=0x0 exstyle=0x0 "
    "nc-rendering=0 nc-hr=0x0 rgn-kind=0 rgn=(0,0 0x0)";
const std::string kPost =
    "post-popup main=0x2a00007 foreground=0x1c00003[XTerm] active=0x0[none] style=0x0 exstyle=0x0 "
    "nc-rendering=0 nc-hr=0x0 rgn-kind=0 rgn=(0,0 0x0)";

TEST_F(DockPopup, a_chosen_item_is_reported_then_dispatched_between_the_snapshots) {
  host.choice = 2;
  host.during_show = [this] {
    EXPECT_TRUE(passthrough.dock_menu_open);
    EXPECT_EQ(passthrough.dock_menu_anchor, (DockMenuAnchor{300, 400}));
    EXPECT_FALSE(menu_state.menu);  // taken out while shown
  };
  passthrough.swallow_mouse = true;
  ASSERT_TRUE(popup());
  EXPECT_EQ(debug_texts(),
            (std::vector<std::string>{kPre, "menu-command id=dock_exchange", "popup-return ok=true", kPost}));
  EXPECT_EQ(host.calls[0], "overlay suspended");
  EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "dispatch dock_exchange"), host.calls.end());
  expect_restored();
}

TEST_F(DockPopup, a_dismissed_menu_dispatches_nothing) {
  ASSERT_TRUE(popup());
  EXPECT_EQ(debug_texts(), (std::vector<std::string>{kPre, "popup-return ok=true", kPost}));
  for (const std::string& call : host.calls) EXPECT_EQ(call.rfind("dispatch", 0), std::string::npos) << call;
  expect_restored();
}

TEST_F(DockPopup, a_menu_without_twenty_items_is_refused_and_everything_restored) {
  host.count_override = 19;
  host.choice = 0;
  Status result = popup();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "原生右键菜单命令数异常：期望 20，实际 19");
  EXPECT_EQ(debug_texts(), (std::vector<std::string>{kPre, "popup-return ok=false", kPost}));
  EXPECT_FALSE(host.shown_at);
  expect_restored();
}

TEST_F(DockPopup, a_pet_window_that_cannot_be_read_is_refused_and_everything_restored) {
  host.anchor_error = "window main not found";
  Status result = popup();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "window main not found");
  EXPECT_EQ(debug_texts().size(), 3u);
  expect_restored();
}

TEST_F(DockPopup, the_forced_update_makes_it_a_no_op) {
  passthrough.swallow_mouse = true;
  ASSERT_TRUE(popup(10, 20, true));
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(menu_state.menu, full_menu);
  EXPECT_TRUE(passthrough.swallow_mouse);
}

TEST_F(DockPopup, failures_before_the_popup_touch_nothing) {
  host.main = false;
  Status no_main = popup();
  ASSERT_FALSE(no_main);
  EXPECT_EQ(no_main.error(), "主窗口未找到");
  host.main = true;
  menu_state.menu.reset();
  Status no_menu = popup();
  ASSERT_FALSE(no_menu);
  EXPECT_EQ(no_menu.error(), "右键菜单未就绪");
  EXPECT_TRUE(host.calls.empty());
  EXPECT_FALSE(passthrough.dock_menu_open);
}

TEST_F(DockPopup, the_point_is_the_page_origin_plus_the_scaled_page_point) {
  struct Case {
    double x, y, scale;
    ScreenPoint at;
  };
  const std::vector<Case> cases = {
      {10.3, 0, 1.5, {100 + 15, 200}},
      {10.0, 0.5, 1.0, {110, 201}},        // halves away from zero
      {-0.5, -1.5, 1.0, {99, 198}},        // also below zero
      {std::nan(""), 3, 2.0, {100, 206}},  // not a number is 0
  };
  for (const Case& c : cases) {
    host.anchor.scale = c.scale;
    host.shown_at.reset();
    ASSERT_TRUE(popup(c.x, c.y));
    EXPECT_EQ(host.shown_at, c.at) << c.x << "," << c.y << " at " << c.scale;
  }
  EXPECT_EQ(scaled_client_coordinate(1e300, 1.0), 2147483647);
  EXPECT_EQ(scaled_client_coordinate(-1e300, 1.0), -2147483648);
  // A point that leaves the 32-bit screen is refused.
  host.anchor.inner_x = 2147483000;
  Status far = popup(1000, 0);
  ASSERT_FALSE(far);
  EXPECT_EQ(far.error(), "无法换算右键菜单屏幕坐标");
}

TEST_F(DockPopup, a_menu_rebuilt_while_shown_stays) {
  auto newer =
      std::make_shared<const framework::MenuSpec>(build_reduced_dock_menu(default_native_menu_labels()));
  host.during_show = [&] {
    std::lock_guard lock(menu_state.mutex);
    menu_state.menu = newer;
  };
  ASSERT_TRUE(popup());
  EXPECT_EQ(menu_state.menu, newer);
}

TEST(DockMenuSnapshot, texts_and_class_labels) {
  EXPECT_EQ(dock_menu_debug_snapshot("pre-popup", std::nullopt), "pre-popup main-hwnd=unavailable");
  EXPECT_EQ(window_class_label(0, "x"), "none");
  EXPECT_EQ(window_class_label(5, ""), "unknown");
  EXPECT_EQ(window_class_label(5, std::string(70, 'c')), std::string(64, 'c'));
  DockSnapshotFacts facts{0xabc, 0, "", 0x10, ""};
  EXPECT_EQ(dock_menu_debug_snapshot("post-popup", facts),
            "post-popup main=0xabc foreground=0x0[none] active=0x10[unknown] style=0x0 exstyle=0x0 "
            "nc-rendering=0 nc-hr=0x0 rgn-kind=0 rgn=(0,0 0x0)");
}

class DockCancel : public testing::Test {
 protected:
  void SetUp() override {
    passthrough.dock_menu_open = true;
    host.open = OpenDockMenu{0x3e00001, {{500, 500, 200, 300}, {700, 600, 120, 150}}};
  }
  std::vector<std::string> after_press(std::int32_t x, std::int32_t y, bool force) {
    host.calls.clear();
    host.cursor = ScreenPoint{x, y};
    cancel_dock_menu_on_press(host, passthrough, force);
    return host.calls;
  }

  FakeDockHost host;
  MainPassthroughState passthrough;
};

TEST_F(DockCancel, presses_on_the_menu_or_an_open_submenu_stay_with_the_menu) {
  const std::vector<std::string> closed = {"cancel", "escape",
                                           "debug: cancel-target hwnd=0x3e00001 cancel-posted=true "
                                           "escape-posted=true"};
  EXPECT_TRUE(after_press(510, 510, false).empty());  // the menu
  EXPECT_TRUE(after_press(750, 700, false).empty());  // its open submenu
  EXPECT_EQ(after_press(510, 510, true), closed);     // a right press, or one at the anchor
  EXPECT_EQ(after_press(10, 10, false), closed);      // elsewhere
  EXPECT_EQ(after_press(700, 500, false), closed);    // just right of the menu
}

TEST_F(DockCancel, without_an_open_menu_window_it_says_so) {
  host.open.reset();
  EXPECT_EQ(after_press(10, 10, false), std::vector<std::string>{"debug: cancel-target none"});
  EXPECT_EQ(after_press(10, 10, true), std::vector<std::string>{"debug: cancel-target none"});
}

TEST_F(DockCancel, nothing_happens_while_no_menu_is_open) {
  passthrough.dock_menu_open = false;
  EXPECT_TRUE(after_press(10, 10, true).empty());
  EXPECT_TRUE(after_press(510, 510, false).empty());
}

}  // namespace
}  // namespace nolu
