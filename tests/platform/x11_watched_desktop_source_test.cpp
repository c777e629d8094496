// The desktop source kept up to date by X events, on a real X server with an
// EWMH window manager (the test desktop); skipped without one.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib names its return code type with a macro that hides ours.
#undef Status

#include "platform/watched_desktop_source.h"
#include "platform/x11/x11_desktop_source.h"

namespace nolu::platform {
namespace {

class X11WatchedDesktop : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "cannot open DISPLAY";
    if (XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True) == None) GTEST_SKIP() << "no EWMH window manager";
    auto opened = open_x11_desktop_source();
    ASSERT_TRUE(opened) << opened.error();
    source = watched_desktop_source(std::move(opened).value());
  }
  void TearDown() override {
    if (!display) return;
    for (Window w : created) XDestroyWindow(display, w);
    XCloseDisplay(display);
  }

  Atom atom(const char* name) { return XInternAtom(display, name, False); }

  Window open_window(const char* window_class, int x, int y, int width, int height) {
    Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0, 0, 0);
    XClassHint hint{const_cast<char*>(window_class), const_cast<char*>(window_class)};
    XSetClassHint(display, w, &hint);
    created.push_back(w);
    return w;
  }

  void set_top_strut(Window w, long height) {
    const long strut[12] = {0, 0, height, 0, 0, 0, 0, 0, 0, 1919, 0, 0};
    XChangeProperty(display, w, atom("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(strut), 12);
    XSync(display, False);
  }

  // A message to the window manager about `w`, as a pager or taskbar sends it.
  void tell_window_manager(Window w, const char* message, long first, long second = 0) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = atom(message);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = second;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XSync(display, False);
  }

  // Reads until `holds` is true of what the source answers (the window
  // manager takes its time), at most 10 s.
  bool eventually(const std::function<bool()>& holds, const std::function<void()>& again = {}) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (holds()) return true;
      if (again) again();
      poll(nullptr, 0, 20);
    }
    return false;
  }

  bool has_top_strip(int height) {
    const std::vector<ReservedStrip> strips = source->reserved_strips();
    return std::any_of(strips.begin(), strips.end(), [&](const ReservedStrip& s) {
      return s.edge == ScreenEdge::top && s.rect.height == height;
    });
  }

  // Until reads over 300 ms cost no round trip, at most 10 s: a loaded
  // window manager can still move or mark a new window well after it is mapped.
  bool settles() {
    int quiet_reads = 0;
    return eventually([&] {
      const std::uint64_t before = source->round_trips();
      (void)source->reserved_strips();
      (void)source->foreground();
      quiet_reads = source->round_trips() == before ? quiet_reads + 1 : 0;
      return quiet_reads >= 15;
    });
  }

  Display* display = nullptr;
  std::unique_ptr<DesktopSource> source;
  std::vector<Window> created;
};

TEST_F(X11WatchedDesktop, a_docks_strut_change_is_answered_at_the_next_read) {
  Window dock = open_window("NoluTestDock", 0, 0, 1920, 40);
  Atom dock_type = atom("_NET_WM_WINDOW_TYPE_DOCK");
  XChangeProperty(display, dock, atom("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&dock_type), 1);
  set_top_strut(dock, 40);
  XMapWindow(display, dock);
  XSync(display, False);
  ASSERT_TRUE(eventually([&] { return has_top_strip(40); }));
  ASSERT_TRUE(settles());

  set_top_strut(dock, 64);
  EXPECT_TRUE(eventually([&] { return has_top_strip(64); }));
  set_top_strut(dock, 24);
  EXPECT_TRUE(eventually([&] { return has_top_strip(24); }));
  XUnmapWindow(display, dock);
  XSync(display, False);
  EXPECT_TRUE(eventually([&] { return !has_top_strip(24); }));
}

TEST_F(X11WatchedDesktop, another_window_raised_activated_and_made_full_screen_is_seen) {
  Window first = open_window("NoluTestFirst", 40, 40, 200, 120);
  Window second = open_window("NoluTestSecond", 300, 200, 320, 240);
  XMapWindow(display, first);
  XMapWindow(display, second);
  XSync(display, False);
  auto is_active = [&](Window w, const char* name) {
    const ForegroundFacts facts = source->foreground();
    return facts.window == w && facts.class_name == name;
  };
  ASSERT_TRUE(eventually([&] { return is_active(first, "NoluTestFirst"); },
                         [&] { tell_window_manager(first, "_NET_ACTIVE_WINDOW", 2); }));
  ASSERT_TRUE(eventually([&] { return is_active(second, "NoluTestSecond"); },
                         [&] { tell_window_manager(second, "_NET_ACTIVE_WINDOW", 2); }));
  ASSERT_TRUE(settles());

  // Moved and grown by the window manager: the new frame is answered.
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  tell_window_manager(second, "_NET_WM_STATE", 1, static_cast<long>(atom("_NET_WM_STATE_FULLSCREEN")));
  EXPECT_TRUE(eventually([&] {
    const ForegroundFacts facts = source->foreground();
    return facts.window == second && facts.bounds && facts.bounds->x == 0 && facts.bounds->width == screen_width &&
           !facts.chrome;
  }));
  XUnmapWindow(display, second);
  XSync(display, False);
  EXPECT_TRUE(eventually([&] {
    const ForegroundFacts facts = source->foreground();
    return facts.window != second || facts.hidden;
  }));
}

TEST_F(X11WatchedDesktop, a_quiet_desktop_costs_no_round_trip) {
  ASSERT_TRUE(settles());
  const std::uint64_t before = source->round_trips();
  for (int i = 0; i < 20; ++i) {
    (void)source->reserved_strips();
    (void)source->foreground();
  }
  EXPECT_EQ(source->round_trips(), before);
  // A property no answer depends on (a title) changes nothing either.
  Window titled = open_window("NoluTestTitled", 40, 40, 100, 100);
  XMapWindow(display, titled);
  XSync(display, False);
  ASSERT_TRUE(settles());
  const std::uint64_t quiet = source->round_trips();
  XStoreName(display, titled, "a new title");
  XSync(display, False);
  poll(nullptr, 0, 100);
  (void)source->reserved_strips();
  (void)source->foreground();
  EXPECT_EQ(source->round_trips(), quiet);
}

}  // namespace
}  // namespace nolu::platform
