#include "lib/input/input_events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace nolu {
namespace {

// A 1920x1080 monitor covered by the pet window; the page is scaled by 1.25.
// Physical places used below:
//   region  (150,150)   inside the hit region (page 100..220 -> physical 125..275)
//   outside (50,900)    on the pet window, on nothing
//   panel   (1200,400)  on the function panel
//   foreign (1800,1000) on a small topmost window of another program
//   popup   (600,600)   on a popup menu
//   overlay (150,150)   on an overlay rectangle when the overlay is enabled
struct Point {
  double x, y;
};
constexpr Point kRegion{150, 150};
constexpr Point kOutside{50, 900};
constexpr Point kPanel{1200, 400};
constexpr Point kForeign{1800, 1000};
constexpr Point kPopup{600, 600};

WindowSnapshot desktop(bool overlay_enabled = false) {
  WindowSnapshot s;
  s.main = WindowSnapshot::PetWindow{
      .native_id = 0x100, .outer = {0, 0, 1920, 1080}, .inner_x = 0, .inner_y = 0, .scale = 1.25};
  s.panel = ScreenRect{1000, 100, 1600, 800};
  s.foreign_topmost = {{1700, 900, 1900, 1050}};
  s.popup_menus = {{500, 500, 700, 700}};
  s.overlay_enabled = overlay_enabled;
  if (overlay_enabled) s.overlay_rects = {{125, 125, 275, 275}};
  return s;
}

struct Switches {
  bool force_cursor_ignore = false;
  bool swallow_mouse = false;
  bool window_passthrough = false;
  bool dock_menu_open = false;
};

void set_state(MainPassthroughState& state, const Switches& sw) {
  state.regions = {MainHitRegion{.left = 100, .top = 100, .width = 120, .height = 120}};
  state.force_cursor_ignore = sw.force_cursor_ignore;
  state.swallow_mouse = sw.swallow_mouse;
  state.window_passthrough = sw.window_passthrough;
  state.dock_menu_open = sw.dock_menu_open;
}

HookEvent button(HookEventKind kind, MouseButton b, Point p) {
  return HookEvent{.kind = kind, .button = b, .x = p.x, .y = p.y};
}
HookEvent press(MouseButton b, Point p) { return button(HookEventKind::button_press, b, p); }
HookEvent release(MouseButton b, Point p) { return button(HookEventKind::button_release, b, p); }
HookEvent move(Point p) { return HookEvent{.kind = HookEventKind::mouse_move, .x = p.x, .y = p.y}; }
HookEvent wheel(Point p) { return HookEvent{.kind = HookEventKind::wheel, .x = p.x, .y = p.y}; }

std::vector<HookEmit> emits(const HookDecision& d) {
  std::vector<HookEmit> out;
  for (const auto& a : d.actions)
    if (auto* e = std::get_if<HookEmit>(&a)) out.push_back(*e);
  return out;
}

std::vector<WindowWork> work(const HookDecision& d) {
  std::vector<WindowWork> out;
  for (const auto& a : d.actions)
    if (auto* w = std::get_if<WindowWork>(&a)) out.push_back(*w);
  return out;
}

// "event:payload" for each emit, to compare whole sequences at once.
std::vector<std::string> emitted(const HookDecision& d) {
  std::vector<std::string> out;
  for (const auto& e : emits(d)) out.push_back(e.event + ":" + e.payload.dump());
  return out;
}

WindowWork cancel(bool force) {
  return {.kind = WindowWork::Kind::cancel_dock_menu_on_press, .force = force};
}
WindowWork apply(Point at) {
  return {.kind = WindowWork::Kind::apply_main_passthrough, .cursor_x = at.x, .cursor_y = at.y};
}
WindowWork cursor(bool hold, bool over) {
  return {.kind = WindowWork::Kind::set_overlay_cursor_active, .cursor = {true, hold, over}};
}

const std::string kLeftPress = R"(mouse-button:{"button":"left","action":"press"})";
const std::string kLeftClap = R"(global-clap-mouse:{"button":"left","action":"press"})";
const std::string kRightPress = R"(mouse-button:{"button":"right","action":"press"})";
const std::string kRightClap = R"(global-clap-mouse:{"button":"right","action":"press"})";

struct PressRow {
  const char* name;
  MouseButton button;
  Point at;
  Switches sw;
  std::string event;
  bool swallow;
  std::vector<WindowWork> work;
};

class PressOverlayDisabled : public testing::TestWithParam<PressRow> {};

TEST_P(PressOverlayDisabled, reports_and_decides) {
  const PressRow& row = GetParam();
  MainPassthroughState state;
  set_state(state, row.sw);
  HookDecision d = on_global_input_event(press(row.button, row.at), desktop(), state, false);
  EXPECT_EQ(emitted(d), std::vector<std::string>{row.event});
  EXPECT_EQ(d.swallow, row.swallow);
  EXPECT_EQ(work(d), row.work);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PressOverlayDisabled,
    testing::Values(
        PressRow{"region_held_while_pet_ignores_mouse",
                 MouseButton::left,
                 kRegion,
                 {.force_cursor_ignore = true},
                 kLeftPress,
                 true,
                 {}},
        PressRow{"outside_regions_passes",
                 MouseButton::left,
                 kOutside,
                 {.force_cursor_ignore = true},
                 kLeftPress,
                 false,
                 {}},
        PressRow{"foreign_topmost_passes_as_clap",
                 MouseButton::left,
                 kForeign,
                 {.force_cursor_ignore = true},
                 kLeftClap,
                 false,
                 {}},
        PressRow{"panel_passes_as_clap",
                 MouseButton::left,
                 kPanel,
                 {.force_cursor_ignore = true},
                 kLeftClap,
                 false,
                 {}},
        PressRow{"nothing_held_without_force_ignore", MouseButton::left, kRegion, {}, kLeftPress, false, {}},
        PressRow{"swallow_mouse_holds_everywhere",
                 MouseButton::left,
                 kOutside,
                 {.force_cursor_ignore = true, .swallow_mouse = true},
                 kLeftPress,
                 true,
                 {}},
        PressRow{"swallow_mouse_yields_to_foreign",
                 MouseButton::left,
                 kForeign,
                 {.force_cursor_ignore = true, .swallow_mouse = true},
                 kLeftClap,
                 false,
                 {}},
        PressRow{"window_passthrough_passes",
                 MouseButton::left,
                 kRegion,
                 {.force_cursor_ignore = true, .window_passthrough = true},
                 kLeftPress,
                 false,
                 {}},
        PressRow{"menu_open_holds_press_elsewhere",
                 MouseButton::left,
                 kOutside,
                 {.force_cursor_ignore = true, .dock_menu_open = true},
                 kLeftPress,
                 true,
                 {cancel(false)}},
        PressRow{"menu_open_passes_press_on_menu",
                 MouseButton::left,
                 kPopup,
                 {.force_cursor_ignore = true, .dock_menu_open = true},
                 kLeftPress,
                 false,
                 {cancel(false)}},
        PressRow{"menu_open_right_press_forces_close",
                 MouseButton::right,
                 kOutside,
                 {.force_cursor_ignore = true, .dock_menu_open = true},
                 kRightPress,
                 true,
                 {cancel(true)}},
        PressRow{"menu_open_panel_press_passes",
                 MouseButton::right,
                 kPanel,
                 {.force_cursor_ignore = true, .dock_menu_open = true},
                 kRightClap,
                 false,
                 {cancel(true)}},
        PressRow{"middle_press_leaves_menu_alone",
                 MouseButton::middle,
                 kOutside,
                 {.force_cursor_ignore = true, .dock_menu_open = true},
                 R"(mouse-button:{"button":"middle","action":"press"})",
                 true,
                 {}}),
    [](const testing::TestParamInfo<PressRow>& info) { return std::string(info.param.name); });

TEST(PressOverlayDisabledWithoutPet, nothing_is_foreign_and_nothing_held) {
  MainPassthroughState state;
  set_state(state, {.force_cursor_ignore = true, .swallow_mouse = true});
  WindowSnapshot windows = desktop();
  windows.main.reset();
  HookDecision d = on_global_input_event(press(MouseButton::left, kForeign), windows, state, false);
  EXPECT_EQ(emitted(d), std::vector<std::string>{kLeftPress});
  EXPECT_FALSE(d.swallow);
}

TEST(WheelOverlayDisabled, swallowed_exactly_where_a_press_would_be_and_never_reported) {
  const std::vector<Point> places = {kRegion, kOutside, kPanel, kForeign, kPopup};
  const std::vector<Switches> switches = {
      {},
      {.force_cursor_ignore = true},
      {.force_cursor_ignore = true, .swallow_mouse = true},
      {.force_cursor_ignore = true, .dock_menu_open = true},
      {.force_cursor_ignore = true, .window_passthrough = true},
  };
  for (const Switches& sw : switches) {
    for (Point p : places) {
      MainPassthroughState wheel_state, press_state;
      set_state(wheel_state, sw);
      set_state(press_state, sw);
      HookDecision w = on_global_input_event(wheel(p), desktop(), wheel_state, false);
      HookDecision b = on_global_input_event(press(MouseButton::middle, p), desktop(), press_state, false);
      EXPECT_TRUE(emits(w).empty());
      EXPECT_EQ(w.swallow, b.swallow) << p.x << "," << p.y;
    }
  }
}

TEST(WheelOverlayEnabled, never_swallowed) {
  MainPassthroughState state;
  set_state(state, {.force_cursor_ignore = true, .swallow_mouse = true});
  HookDecision d = on_global_input_event(wheel(kRegion), desktop(true), state, false);
  EXPECT_FALSE(d.swallow);
  EXPECT_TRUE(d.actions.empty());
}

struct ReleaseRow {
  const char* name;
  MouseButton button;
  Point at;
  Switches sw;
  bool reported;
  bool swallow;
};

class ReleaseOverlayDisabled : public testing::TestWithParam<ReleaseRow> {};

TEST_P(ReleaseOverlayDisabled, reports_and_decides) {
  const ReleaseRow& row = GetParam();
  MainPassthroughState state;
  set_state(state, row.sw);
  HookDecision d = on_global_input_event(release(row.button, row.at), desktop(), state, false);
  std::vector<std::string> expected;
  if (row.reported) {
    expected.push_back(std::string("mouse-button:{\"button\":\"") + mouse_button_name(row.button, 0) +
                       "\",\"action\":\"release\"}");
  }
  EXPECT_EQ(emitted(d), expected);
  EXPECT_EQ(d.swallow, row.swallow);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReleaseOverlayDisabled,
    testing::Values(
        ReleaseRow{"on_pet_reported", MouseButton::left, kRegion, {.force_cursor_ignore = true}, true, true},
        ReleaseRow{"over_panel_silent", MouseButton::left, kPanel, {}, false, false},
        ReleaseRow{"over_foreign_silent", MouseButton::right, kForeign, {}, false, false},
        ReleaseRow{
            "drag_end_over_panel_reported", MouseButton::left, kPanel, {.swallow_mouse = true}, true, false},
        ReleaseRow{"drag_end_over_foreign_reported",
                   MouseButton::left,
                   kForeign,
                   {.force_cursor_ignore = true, .swallow_mouse = true},
                   true,
                   false},
        ReleaseRow{"right_release_over_panel_silent_during_drag",
                   MouseButton::right,
                   kPanel,
                   {.swallow_mouse = true},
                   false,
                   false}),
    [](const testing::TestParamInfo<ReleaseRow>& info) { return std::string(info.param.name); });

struct MoveRow {
  const char* name;
  Point at;
  Switches sw;
  std::vector<WindowWork> work;
};

class MoveOverlayDisabled : public testing::TestWithParam<MoveRow> {};

TEST_P(MoveOverlayDisabled, reports_and_refreshes) {
  const MoveRow& row = GetParam();
  MainPassthroughState state;
  set_state(state, row.sw);
  HookDecision d = on_global_input_event(move(row.at), desktop(), state, false);
  ASSERT_EQ(emits(d).size(), 1u);
  EXPECT_EQ(emits(d)[0].event, "mouse-move");
  EXPECT_EQ(emits(d)[0].payload, (nlohmann::ordered_json{{"x", row.at.x}, {"y", row.at.y}}));
  EXPECT_EQ(work(d), row.work);
  EXPECT_FALSE(d.swallow);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MoveOverlayDisabled,
    testing::Values(
        MoveRow{"cursor_override_untouched_without_force_ignore", kRegion, {}, {apply(kRegion)}},
        MoveRow{"over_region", kRegion, {.force_cursor_ignore = true}, {apply(kRegion), cursor(false, true)}},
        MoveRow{"outside_regions",
                kOutside,
                {.force_cursor_ignore = true},
                {apply(kOutside), cursor(false, false)}},
        MoveRow{"holding_while_dragging",
                kOutside,
                {.force_cursor_ignore = true, .swallow_mouse = true},
                {apply(kOutside), cursor(true, false)}},
        MoveRow{"no_hold_over_panel",
                kPanel,
                {.force_cursor_ignore = true, .swallow_mouse = true},
                {apply(kPanel), cursor(false, false)}},
        MoveRow{"window_passthrough_shows_nothing",
                kRegion,
                {.force_cursor_ignore = true, .swallow_mouse = true, .window_passthrough = true},
                {apply(kRegion), cursor(false, false)}}),
    [](const testing::TestParamInfo<MoveRow>& info) { return std::string(info.param.name); });

TEST(MoveOverlayDisabled, region_under_foreign_window_is_not_over_regions) {
  MainPassthroughState state;
  set_state(state, {.force_cursor_ignore = true});
  state.regions.push_back(MainHitRegion{.left = 1400, .top = 760, .width = 100, .height = 100});
  HookDecision d = on_global_input_event(move(kForeign), desktop(), state, false);
  EXPECT_EQ(work(d), (std::vector<WindowWork>{apply(kForeign), cursor(false, false)}));
}

TEST(OverlayEnabled, press_on_overlay_rect_is_left_to_the_overlay) {
  MainPassthroughState state;
  HookDecision d = on_global_input_event(press(MouseButton::left, kRegion), desktop(true), state, false);
  EXPECT_TRUE(emits(d).empty());
  EXPECT_TRUE(work(d).empty());
  EXPECT_FALSE(d.swallow);
}

TEST(OverlayEnabled, press_elsewhere_is_a_clap_and_passes) {
  MainPassthroughState state;
  set_state(state, {.force_cursor_ignore = true, .swallow_mouse = true});
  for (MouseButton b : {MouseButton::left, MouseButton::right, MouseButton::middle}) {
    HookDecision d = on_global_input_event(press(b, kOutside), desktop(true), state, false);
    ASSERT_EQ(emits(d).size(), 1u);
    EXPECT_EQ(emits(d)[0].event, "global-clap-mouse");
    EXPECT_TRUE(work(d).empty());
    EXPECT_FALSE(d.swallow);
  }
}

TEST(OverlayEnabled, a_window_above_the_overlay_takes_the_press_and_the_moves) {
  MainPassthroughState state;
  WindowSnapshot s = desktop(true);
  s.above_overlay = {{140, 140, 400, 400}};
  HookDecision d = on_global_input_event(press(MouseButton::left, kRegion), s, state, false);
  EXPECT_EQ(emitted(d), std::vector<std::string>{R"(global-clap-mouse:{"button":"left","action":"press"})"});
  EXPECT_FALSE(d.swallow);
  EXPECT_EQ(emits(on_global_input_event(move(kRegion), s, state, false)).size(), 1u)
      << "the overlay gets no move there, so the hook reports it";
  // Beside the window above, the overlay still takes the press itself.
  EXPECT_TRUE(emits(on_global_input_event(press(MouseButton::left, {130, 130}), s, state, false)).empty());
}

TEST(OverlayEnabled, moves_off_the_overlay_are_reported_without_refresh) {
  MainPassthroughState state;
  set_state(state, {.force_cursor_ignore = true});
  EXPECT_TRUE(on_global_input_event(move(kRegion), desktop(true), state, false).actions.empty());
  HookDecision d = on_global_input_event(move(kOutside), desktop(true), state, false);
  EXPECT_EQ(emitted(d), std::vector<std::string>{R"(mouse-move:{"x":50.0,"y":900.0})"});
  EXPECT_TRUE(work(d).empty());
}

// The overlay is hidden while the dock menu is open, so it has no live rectangles.
WindowSnapshot menu_desktop() {
  WindowSnapshot s = desktop(true);
  s.overlay_rects.clear();
  return s;
}

MainPassthroughState& open_menu(MainPassthroughState& state, DockMenuAnchor anchor) {
  state.dock_menu_open = true;
  state.dock_menu_anchor = anchor;
  return state;
}

TEST(OverlayEnabledMenuOpen, right_press_and_its_release_are_swallowed_once) {
  MainPassthroughState state;
  open_menu(state, {300, 300});
  HookDecision p = on_global_input_event(press(MouseButton::right, kOutside), menu_desktop(), state, false);
  EXPECT_EQ(emitted(p), std::vector<std::string>{kRightClap});
  EXPECT_EQ(work(p), std::vector<WindowWork>{cancel(true)});
  EXPECT_TRUE(p.swallow);
  EXPECT_TRUE(state.swallow_next_right_release);

  EXPECT_FALSE(
      on_global_input_event(release(MouseButton::left, kOutside), menu_desktop(), state, false).swallow);
  HookDecision r = on_global_input_event(release(MouseButton::right, kOutside), menu_desktop(), state, false);
  EXPECT_TRUE(r.swallow);
  EXPECT_TRUE(r.actions.empty());
  EXPECT_FALSE(state.swallow_next_right_release);
  EXPECT_FALSE(
      on_global_input_event(release(MouseButton::right, kOutside), menu_desktop(), state, false).swallow);
}

TEST(OverlayEnabledMenuOpen, left_press_at_anchor_closes_the_menu_and_is_swallowed) {
  MainPassthroughState state;
  open_menu(state, {1000, 950});
  HookDecision d = on_global_input_event(press(MouseButton::left, {1003, 947}), menu_desktop(), state, false);
  EXPECT_EQ(emitted(d), (std::vector<std::string>{
                            kLeftClap,
                            R"(dock-context-menu-debug:"left-press over-system-menu=false")",
                            R"(dock-context-menu-debug:"left-press matches-menu-anchor; closing")",
                        }));
  EXPECT_EQ(emits(d)[1].target, EmitTarget::all);
  EXPECT_EQ(work(d), std::vector<WindowWork>{cancel(true)});
  EXPECT_TRUE(d.swallow);
}

TEST(OverlayEnabledMenuOpen, left_press_four_pixels_from_anchor_closes_without_swallowing) {
  MainPassthroughState state;
  open_menu(state, {1000, 950});
  HookDecision d = on_global_input_event(press(MouseButton::left, {1004, 950}), menu_desktop(), state, false);
  EXPECT_EQ(emitted(d), (std::vector<std::string>{
                            kLeftClap,
                            R"(dock-context-menu-debug:"left-press over-system-menu=false")",
                        }));
  EXPECT_EQ(work(d), std::vector<WindowWork>{cancel(false)});
  EXPECT_FALSE(d.swallow);
}

TEST(OverlayEnabledMenuOpen, left_press_on_the_menu_is_left_to_it) {
  MainPassthroughState state;
  open_menu(state, {1000, 950});
  HookDecision d = on_global_input_event(press(MouseButton::left, kPopup), menu_desktop(), state, false);
  EXPECT_EQ(emitted(d), (std::vector<std::string>{
                            kLeftClap,
                            R"(dock-context-menu-debug:"left-press over-system-menu=true")",
                        }));
  EXPECT_TRUE(work(d).empty());
  EXPECT_FALSE(d.swallow);
}

TEST(OverlayEnabledMenuOpen, without_anchor_no_press_matches_it) {
  MainPassthroughState state;
  state.dock_menu_open = true;
  HookDecision d = on_global_input_event(press(MouseButton::left, {0, 0}), menu_desktop(), state, false);
  EXPECT_FALSE(d.swallow);
  EXPECT_EQ(work(d), std::vector<WindowWork>{cancel(false)});
}

TEST(OverlayEnabledMenuOpen, other_buttons_only_clap) {
  MainPassthroughState state;
  open_menu(state, {50, 900});
  HookDecision d = on_global_input_event(press(MouseButton::middle, kOutside), menu_desktop(), state, false);
  EXPECT_EQ(emitted(d),
            std::vector<std::string>{R"(global-clap-mouse:{"button":"middle","action":"press"})"});
  EXPECT_FALSE(d.swallow);
  EXPECT_FALSE(state.swallow_next_right_release);
}

TEST(Keys, press_suppressed_while_capturing_a_shortcut_release_still_reported) {
  MainPassthroughState state;
  HookEvent f5{.kind = HookEventKind::key_press, .key = KeyIdentity::named_key("F5")};
  EXPECT_TRUE(emits(on_global_input_event(f5, desktop(), state, true)).empty());
  EXPECT_EQ(emitted(on_global_input_event(f5, desktop(), state, false)),
            std::vector<std::string>{R"(key-press:"F5")"});
  f5.kind = HookEventKind::key_release;
  HookDecision d = on_global_input_event(f5, desktop(), state, true);
  EXPECT_EQ(emitted(d), std::vector<std::string>{R"(key-release:"F5")"});
  EXPECT_EQ(emits(d)[0].target, EmitTarget::main);
  EXPECT_FALSE(d.swallow);
}

TEST(Keys, names_of_unnamed_and_raw_keys) {
  auto name = [](KeyIdentity key) { return key_event_name({.kind = HookEventKind::key_press, .key = key}); };
  EXPECT_EQ(name(KeyIdentity::unknown_key(255)), "Unknown(255)");
  EXPECT_EQ(name(KeyIdentity::unknown_key(112)), "F1");
  EXPECT_EQ(name(KeyIdentity::unknown_key(123)), "F12");
  EXPECT_EQ(name(KeyIdentity::unknown_key(124)), "Unknown(124)");
  EXPECT_EQ(name(KeyIdentity::named_key("F13")), "F13");
  EXPECT_EQ(name(KeyIdentity::raw_key(RawKeyKind::linux_xorg_keycode, 300)), "RawKey(LinuxXorgKeycode(300))");
  EXPECT_EQ(name(KeyIdentity::raw_key(RawKeyKind::scan_code, 7)), "RawKey(ScanCode(7))");
  EXPECT_EQ(key_event_name(move(kOutside)), std::nullopt);
}

TEST(Foreground, remembered_unless_pet_popup_menu_or_overlay) {
  struct Row {
    std::uint64_t window;
    std::string cls;
    bool remembered;
  };
  const std::vector<Row> rows = {
      {0x200, "Firefox", true},           {0x100, "Pet", false}, {0x300, "#32768", false},
      {0x400, "DesktopPlimInput", false}, {0, "", false},        {0x500, "", true},
  };
  for (const Row& row : rows) {
    MainPassthroughState state;
    WindowSnapshot windows = desktop();
    windows.foreground_window = row.window;
    windows.foreground_class = row.cls;
    HookDecision d = on_global_input_event(move(kOutside), windows, state, false);
    ASSERT_FALSE(d.actions.empty());
    const auto* remember = std::get_if<RememberForeground>(&d.actions.front());
    EXPECT_EQ(remember != nullptr, row.remembered) << row.cls;
    if (remember) {
      EXPECT_EQ(remember->window, row.window);
    }
  }
}

TEST(RawEvents, x_buttons_map_to_hook_buttons) {
  using platform::RawInputEvent;
  using platform::RawInputKind;
  auto from = [](RawInputKind kind, std::uint32_t b) {
    return hook_event_from_raw(RawInputEvent{.kind = kind, .button = b, .x = 7, .y = 9});
  };
  auto name_of = [&](std::uint32_t b) {
    auto e = from(RawInputKind::button_press, b);
    return mouse_button_name(e->button, e->other_button);
  };
  EXPECT_EQ(name_of(1), "left");
  EXPECT_EQ(name_of(2), "middle");
  EXPECT_EQ(name_of(3), "right");
  EXPECT_EQ(name_of(8), "unknown(1)");
  EXPECT_EQ(name_of(9), "unknown(2)");
  EXPECT_EQ(name_of(12), "unknown(5)");
  for (std::uint32_t b = 4; b <= 7; ++b) {
    EXPECT_EQ(from(RawInputKind::button_press, b)->kind, HookEventKind::wheel);
    EXPECT_EQ(from(RawInputKind::button_release, b), std::nullopt);
  }
  auto released = from(RawInputKind::button_release, 3);
  EXPECT_EQ(released->kind, HookEventKind::button_release);
  EXPECT_EQ(released->x, 7);
  EXPECT_EQ(released->y, 9);
  auto key =
      hook_event_from_raw(RawInputEvent{.kind = RawInputKind::key_release, .keycode = 38, .keysym = 0x61});
  EXPECT_EQ(key->kind, HookEventKind::key_release);
  EXPECT_EQ(key_event_name(*key), "KeyA");
}

TEST(Probes, anchor_square_is_seven_by_seven) {
  const DockMenuAnchor a{100, 200};
  EXPECT_TRUE(cursor_at_dock_menu_anchor(a, 97, 203));
  EXPECT_TRUE(cursor_at_dock_menu_anchor(a, 103, 197));
  EXPECT_FALSE(cursor_at_dock_menu_anchor(a, 96, 200));
  EXPECT_FALSE(cursor_at_dock_menu_anchor(a, 100, 204));
  EXPECT_FALSE(cursor_at_dock_menu_anchor(std::nullopt, 100, 200));
}

TEST(Probes, overlay_rect_wins_over_panel) {
  WindowSnapshot s = desktop(true);
  s.overlay_rects = {{1100, 200, 1200, 300}};
  EXPECT_FALSE(cursor_in_panel_window(s, 1150, 250));
  EXPECT_TRUE(cursor_in_panel_window(s, 1300, 250));
  s.panel.reset();
  EXPECT_FALSE(cursor_in_panel_window(s, 1300, 250));
}

// The pet takes the pointer where its window is neither cut away nor ignoring
// it, and on the overlay's rectangles; only there does it yield to a foreign
// topmost window below it.
struct PetInputRow {
  const char* name;
  bool ignoring;
  std::optional<std::vector<ScreenRect>> shape;
  bool overlay;
  bool at_foreign;
};

class PetTakesPointer : public testing::TestWithParam<PetInputRow> {};

TEST_P(PetTakesPointer, decides_whether_the_pet_yields) {
  const PetInputRow& row = GetParam();
  WindowSnapshot s = desktop(row.overlay);
  s.main->inner_x = 100;  // the page's origin inside the window
  s.pet_ignores_pointer = row.ignoring;
  s.pet_shape = row.shape;
  if (row.overlay) s.overlay_rects = {{1750, 950, 1800, 1000}};
  EXPECT_EQ(pet_takes_pointer_at(s, 1760, 960), row.at_foreign);
  EXPECT_EQ(foreign_topmost_under_cursor(s, 1760, 960), row.at_foreign);
  EXPECT_FALSE(foreign_topmost_under_cursor(s, 5000, 960)) << "off the pet window";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PetTakesPointer,
    testing::Values(PetInputRow{"whole_window", false, std::nullopt, false, true},
                    PetInputRow{"ignoring_everything", true, std::nullopt, false, false},
                    PetInputRow{"cut_to_a_region_there", false,
                                std::vector<ScreenRect>{{1650, 950, 1700, 1000}}, false, true},
                    PetInputRow{"cut_to_a_region_elsewhere", false, std::vector<ScreenRect>{{0, 0, 100, 100}},
                                false, false},
                    PetInputRow{"cut_to_nothing", false, std::vector<ScreenRect>{}, false, false},
                    PetInputRow{"ignoring_but_overlay_there", true, std::vector<ScreenRect>{}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace nolu
