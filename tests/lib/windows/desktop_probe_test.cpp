#include "lib/windows/desktop_probe.h"

#include <gtest/gtest.h>

#include "fake_desk.h"

namespace nolu {
namespace {

using framework::Monitor;
using framework::PhysicalRect;
using platform::ForegroundFacts;
using testing_support::FakeDesk;

constexpr std::uint32_t kOwnPid = 4242;
const Monitor kLeft = FakeDesk::monitor("LEFT", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1.0, true);
const Monitor kRight = FakeDesk::monitor("RIGHT", {1920, 56, 1280, 1024}, {1920, 56, 1280, 992}, 1.25);

// A borderless application covering LEFT.
ForegroundFacts game_on_left() {
  ForegroundFacts facts;
  facts.window = 0x1a00007;
  facts.class_name = "game";
  facts.owner = facts.window;
  facts.pid = 777;
  facts.owner_pid = 777;
  facts.bounds = PhysicalRect{0, 0, 1920, 1080};
  return facts;
}

ProbeSurroundings pet_on(const Monitor& monitor) { return {kOwnPid, {0x4000001}, {kLeft, kRight}, monitor}; }

TEST(DecideForeground, follows_the_rules_in_order) {
  struct Case {
    const char* name;
    void (*change)(ForegroundFacts&, ProbeSurroundings&);
    ProbeVerdict expected;
  } cases[] = {
      {"own process",
       [](ForegroundFacts& f, ProbeSurroundings&) { f.pid = kOwnPid; },
       {false, std::nullopt, "app_window_or_webview"}},
      {"own window without a pid",
       [](ForegroundFacts& f, ProbeSurroundings&) {
         f.window = f.owner = 0x4000001;
         f.pid = f.owner_pid = 0;
       },
       {false, std::nullopt, "app_window_or_webview"}},
      {"dialog of an own window",
       [](ForegroundFacts& f, ProbeSurroundings&) {
         f.owner = 0x4000001;
         f.owner_pid = 0;
       },
       {false, std::nullopt, "app_window_or_webview"}},
      {"no pid",
       [](ForegroundFacts& f, ProbeSurroundings&) { f.pid = 0; },
       {false, std::nullopt, "process_unavailable"}},
      {"desktop type",
       [](ForegroundFacts& f, ProbeSurroundings&) { f.desktop = true; },
       {false, false, "desktop"}},
      {"desktop class",
       [](ForegroundFacts& f, ProbeSurroundings&) { f.class_name = "WorkerW"; },
       {false, false, "desktop"}},
      {"dock or menu type",
       [](ForegroundFacts& f, ProbeSurroundings&) { f.passive = true; },
       {false, std::nullopt, "menu_or_passive_overlay"}},
      {"the input overlay",
       [](ForegroundFacts& f, ProbeSurroundings&) { f.class_name = "DesktopPlimInput"; },
       {false, std::nullopt, "menu_or_passive_overlay"}},
      {"hidden",
       [](ForegroundFacts& f, ProbeSurroundings&) { f.hidden = true; },
       {false, false, "hidden_or_minimized"}},
      {"no monitor",
       [](ForegroundFacts&, ProbeSurroundings& a) { a.monitors.clear(); },
       {false, std::nullopt, "monitor_unavailable"}},
      {"framed (maximized with a title bar)",
       [](ForegroundFacts& f, ProbeSurroundings&) { f.chrome = true; },
       {false, false, "standard_window_chrome"}},
      {"bounds unreadable",
       [](ForegroundFacts& f, ProbeSurroundings&) { f.bounds.reset(); },
       {false, std::nullopt, "bounds_unavailable"}},
      {"monitor without size",
       [](ForegroundFacts&, ProbeSurroundings& a) {
         a.monitors = {FakeDesk::monitor("Z", {0, 0, 0, 0}, {}, 1)};
       },
       {false, std::nullopt, "monitor_bounds_unavailable"}},
      {"97 % of the monitor",
       [](ForegroundFacts& f, ProbeSurroundings&) {
         f.bounds = PhysicalRect{0, 0, 1920, 1047};
       },
       {false, false, "application_windowed"}},
      {"covering but 9 px down",
       [](ForegroundFacts& f, ProbeSurroundings&) {
         f.bounds = PhysicalRect{0, 9, 1920, 1080};
       },
       {false, false, "application_windowed"}},
      {"covering the other monitor",
       [](ForegroundFacts&, ProbeSurroundings&) {},
       {false, true, "application_covers_monitor"}},
      {"covering the pet's monitor, 8 px off",
       [](ForegroundFacts& f, ProbeSurroundings& a) {
         f.bounds = PhysicalRect{8, 8, 1912, 1072};
         a.pet_monitor = kLeft;
       },
       {true, true, "application_covers_monitor"}},
  };
  for (const Case& c : cases) {
    ForegroundFacts facts = game_on_left();
    ProbeSurroundings around = pet_on(kRight);
    c.change(facts, around);
    EXPECT_EQ(decide_foreground(facts, around), c.expected) << c.name;
  }
}

TEST(DecideForeground, has_nothing_to_say_without_an_active_window_or_its_class) {
  ForegroundFacts none;
  EXPECT_EQ(decide_foreground(none, pet_on(kLeft)), std::nullopt);
  ForegroundFacts nameless = game_on_left();
  nameless.class_name.reset();
  EXPECT_EQ(decide_foreground(nameless, pet_on(kLeft)), std::nullopt);
}

TEST(ClassifyWindowClass, desktop_before_passive_and_exact_names) {
  EXPECT_EQ(classify_window_class("anything", true, true), WindowKind::desktop);
  EXPECT_EQ(classify_window_class("Progman", false, true), WindowKind::desktop);
  EXPECT_EQ(classify_window_class("firefox", false, true), WindowKind::passive);
  EXPECT_EQ(classify_window_class("#32768", false, false), WindowKind::passive);
  EXPECT_EQ(classify_window_class("progman", false, false), WindowKind::application);
}

TEST(AutoHideEdge, names_the_docked_side) {
  const PhysicalRect monitor{0, 0, 1920, 1080};
  struct Case {
    PhysicalRect taskbar;
    std::optional<std::string> edge;
  } cases[] = {
      {{0, 1040, 1920, 40}, "bottom"},
      {{0, 0, 1920, 40}, "top"},
      {{0, 0, 60, 1080}, "left"},
      {{1860, 0, 60, 1080}, "right"},
      {{0, 1078, 1920, 2}, "bottom"},
      {{400, 400, 300, 40}, std::nullopt},
      {{1930, 500, 1920, 40}, std::nullopt},  // beyond 16 px of every side
  };
  for (const Case& c : cases)
    EXPECT_EQ(auto_hide_edge(monitor, {c.taskbar}), c.edge) << c.taskbar.x << "," << c.taskbar.y;
  // The first taskbar near the monitor decides.
  EXPECT_EQ(auto_hide_edge(monitor, {{400, 400, 30, 30}, {0, 0, 60, 1080}, {0, 0, 1920, 40}}), "left");
}

// The pet window on RIGHT (scale 1.25, a 32 px tray at its bottom), LEFT primary.
FakeDesk two_monitor_desk() {
  FakeDesk desk;
  desk.monitor_list = {kLeft, kRight};
  desk.add_window("main", {1920, 56, 1280, 1024}, true);
  desk.facts = game_on_left();
  return desk;
}

TEST(DesktopSafeArea, reports_insets_in_the_key_order_and_logs_a_changed_probe_once) {
  FakeDesk desk = two_monitor_desk();
  ProbeLogState probe;
  auto area = get_main_desktop_safe_area(desk, probe);
  ASSERT_TRUE(area) << area.error();
  EXPECT_EQ(area.value().dump(),
            R"({"insets":{"left":0.0,"top":0.0,"right":0.0,"bottom":25.6},"autoHideEdge":null,)"
            R"("foregroundFullscreen":false,"foregroundApplicationFullscreen":true})");
  ASSERT_TRUE(get_main_desktop_safe_area(desk, probe));
  ASSERT_EQ(desk.logged.size(), 1u);
  EXPECT_EQ(desk.logged[0].target, "app");
  EXPECT_EQ(desk.logged[0].message,
            "[DESKTOP] event=fullscreen_probe fullscreen=Some(true) reason=application_covers_monitor "
            "hwnd=0x1a00007 class=game pid=777 root=0x1a00007 root_pid=777 owner=0x1a00007 owner_pid=777 "
            "style=0x0 exstyle=0x0 root_exstyle=0x0");
  desk.facts.bounds = PhysicalRect{0, 0, 1000, 1000};
  ASSERT_TRUE(get_main_desktop_safe_area(desk, probe));
  EXPECT_EQ(desk.logged.size(), 2u);
}

TEST(DesktopSafeArea, clears_the_insets_for_a_full_screen_window_or_a_hidden_taskbar) {
  FakeDesk desk = two_monitor_desk();
  desk.facts.bounds = PhysicalRect{1920, 56, 1280, 1024};
  ProbeLogState probe;
  auto fullscreen = get_main_desktop_safe_area(desk, probe);
  ASSERT_TRUE(fullscreen);
  EXPECT_EQ(fullscreen.value()["insets"]["bottom"], 0.0);
  EXPECT_EQ(fullscreen.value()["foregroundFullscreen"], true);

  desk.facts = {};
  desk.taskbars = {true, {{1920, 1040, 1280, 40}, {0, 1040, 1920, 40}}};
  auto hidden_taskbar = get_main_desktop_safe_area(desk, probe);
  ASSERT_TRUE(hidden_taskbar);
  EXPECT_EQ(hidden_taskbar.value()["autoHideEdge"], "bottom");
  EXPECT_EQ(hidden_taskbar.value()["insets"]["bottom"], 0.0);
  EXPECT_EQ(hidden_taskbar.value()["foregroundApplicationFullscreen"], nullptr);

  // An auto-hide taskbar on the other monitor only: no edge, insets kept.
  desk.taskbars = {true, {{0, 1040, 1920, 40}}};
  auto elsewhere = get_main_desktop_safe_area(desk, probe);
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere.value()["autoHideEdge"], nullptr);
  EXPECT_EQ(elsewhere.value()["insets"]["bottom"], 25.6);
}

TEST(MainTaskbarInsets, scale_the_reserved_strip_and_fall_back_without_a_monitor) {
  struct Case {
    const char* name;
    std::vector<Monitor> monitors;
    TaskbarInsets expected;
  } cases[] = {
      {"40 px at 1.25",
       {FakeDesk::monitor("M", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 1.25)},
       {0, 0, 0, 32}},
      {"work area = monitor", {FakeDesk::monitor("M", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1)}, {}},
      {"no monitor", {}, kFallbackInsets},
  };
  for (const Case& c : cases) {
    FakeDesk desk = FakeDesk::with_pet_window();
    desk.monitor_list = c.monitors;
    auto insets = taskbar_insets_of_main(desk);
    ASSERT_TRUE(insets) << c.name;
    EXPECT_EQ(insets.value(), c.expected) << c.name;
  }
  FakeDesk missing;
  EXPECT_EQ(get_main_taskbar_insets(missing).error(), "主窗口未找到");
}

}  // namespace
}  // namespace nolu
