// The active window on a real X server with an EWMH window manager (the test
// desktop); skipped without one.
#include "platform/x11/x11_active_window_source.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
// Xlib names its return code type with a macro that hides ours.
#undef Status

#include "lib/input/foreground_tracking.h"

namespace nolu::platform {
namespace {

TEST(X11ActiveWindowSource, opening_without_a_display_fails_with_its_name) {
  auto source = open_x11_active_window_source(":987654");
  ASSERT_FALSE(source);
  EXPECT_EQ(source.error(), "MissingDisplay(\":987654\")");
}

class X11WindowManager : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "cannot open DISPLAY";
    Atom supporting = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (supporting == None) GTEST_SKIP() << "no EWMH window manager";
    auto opened = open_x11_active_window_source();
    ASSERT_TRUE(opened) << opened.error();
    source = std::move(opened).value();
  }
  void TearDown() override {
    if (!display) return;
    for (Window w : created) XDestroyWindow(display, w);
    XCloseDisplay(display);
  }

  Window open_window(const char* instance, const char* window_class) {
    Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 40, 40, 200, 120, 0, 0, 0);
    XClassHint hint{const_cast<char*>(instance), const_cast<char*>(window_class)};
    XSetClassHint(display, w, &hint);
    XMapWindow(display, w);
    XFlush(display);
    created.push_back(w);
    return w;
  }

  // Asks the window manager to activate `w`, as a pager or taskbar does.
  void request_activation(Window w) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XFlush(display);
  }

  // Activates `w` (asking again while the window manager has not taken it on
  // yet) and answers the source's announcements as the main thread does,
  // until the published foreground window is `w`.
  bool activate_and_wait_for_publication(Window w) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      request_activation(w);
      pollfd fd{source->notice_descriptor(), POLLIN, 0};
      if (poll(&fd, 1, 200) > 0) {
        Status watched = on_active_window_notices(*source, cell);
        if (!watched) return false;
      }
      if (cell.read()->foreground_window == w) return true;
    }
    return false;
  }

  Display* display = nullptr;
  std::unique_ptr<ActiveWindowSource> source;
  WindowSnapshotCell cell;
  std::vector<Window> created;
};

TEST_F(X11WindowManager, activating_another_window_publishes_it_with_its_class) {
  Window first = open_window("nolu-first", "NoluTestFirst");
  Window second = open_window("nolu-second", "NoluTestSecond");
  ASSERT_TRUE(activate_and_wait_for_publication(first));
  EXPECT_EQ(cell.read()->foreground_class, "NoluTestFirst");

  ASSERT_TRUE(activate_and_wait_for_publication(second));
  EXPECT_EQ(cell.read()->foreground_class, "NoluTestSecond");
  // The window manager may still be handling our repeated requests, passing through no active
  // window between them: a direct read is asked again until it settles.
  ActiveWindow read = source->active_window();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (read.window != second && std::chrono::steady_clock::now() < deadline) {
    poll(nullptr, 0, 20);
    read = source->active_window();
  }
  EXPECT_EQ(read, (ActiveWindow{second, "NoluTestSecond"}));
}

}  // namespace
}  // namespace nolu::platform
