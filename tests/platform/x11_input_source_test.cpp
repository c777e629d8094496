#include "platform/x11/x11_input_source.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/syscall.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// Xlib names its return code type with a macro that hides ours.
#undef Status

namespace nolu::platform {
namespace {

TEST(X11InputSource, grab_mode_is_refused) {
  auto source = make_x11_input_source(":0");
  Status grabbed = source->grab([](const RawInputEvent&) { return true; });
  ASSERT_FALSE(grabbed);
  EXPECT_EQ(grabbed.error().rfind("Unsupported(", 0), 0u);
}

TEST(X11InputSource, listening_without_a_display_fails_with_its_name) {
  auto source = make_x11_input_source(":987654");
  Status listened = source->listen([](const RawInputEvent&) {});
  ASSERT_FALSE(listened);
  EXPECT_EQ(listened.error(), "MissingDisplay(\":987654\")");
}

// Drives a real X server through XTest; skipped without one.
class X11Desktop : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "cannot open DISPLAY";
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTEST";
    source = make_x11_input_source();
    listener = std::thread([this] {
      result = source->listen([this](const RawInputEvent& e) {
        listener_tid.store(static_cast<pid_t>(::syscall(SYS_gettid)));
        std::lock_guard lock(mutex);
        events.push_back(e);
        changed.notify_all();
      });
    });
  }
  void TearDown() override {
    if (listener.joinable()) {
      source->stop();
      listener.join();
    }
    if (display) XCloseDisplay(display);
  }

  void warp(int x, int y) {
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XFlush(display);
  }

  // Waits until an event matching `match` arrives, nudging the pointer until
  // the listener has selected its events.
  template <class Match>
  bool wait_for(Match match, bool nudge = false) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int step = 0;
    std::unique_lock lock(mutex);
    while (std::chrono::steady_clock::now() < deadline) {
      for (const RawInputEvent& e : events)
        if (match(e)) return true;
      if (nudge) {
        lock.unlock();
        warp(200 + (++step % 2), 100);
        lock.lock();
      }
      changed.wait_for(lock, std::chrono::milliseconds(50));
    }
    return false;
  }

  Display* display = nullptr;
  std::unique_ptr<InputSource> source;
  std::thread listener;
  Status result = ok_status();
  std::atomic<pid_t> listener_tid{0};
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<RawInputEvent> events;
};

TEST_F(X11Desktop, reports_motion_buttons_and_keys_with_cursor_and_symbol) {
  ASSERT_TRUE(wait_for([](const RawInputEvent& e) { return e.kind == RawInputKind::motion; }, true));
  warp(321, 123);
  ASSERT_TRUE(wait_for(
      [](const RawInputEvent& e) { return e.kind == RawInputKind::motion && e.x == 321 && e.y == 123; }));

  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  const KeyCode a = XKeysymToKeycode(display, XK_a);
  ASSERT_NE(a, 0);
  XTestFakeKeyEvent(display, a, True, CurrentTime);
  XTestFakeKeyEvent(display, a, False, CurrentTime);
  XFlush(display);
  ASSERT_TRUE(wait_for([](const RawInputEvent& e) { return e.kind == RawInputKind::key_release; }));

  std::lock_guard lock(mutex);
  std::vector<RawInputEvent> rest;
  for (const RawInputEvent& e : events)
    if (e.kind != RawInputKind::motion) rest.push_back(e);
  ASSERT_EQ(rest.size(), 4u);
  EXPECT_EQ(rest[0], (RawInputEvent{.kind = RawInputKind::button_press, .button = 1, .x = 321, .y = 123}));
  EXPECT_EQ(rest[1], (RawInputEvent{.kind = RawInputKind::button_release, .button = 1, .x = 321, .y = 123}));
  EXPECT_EQ(rest[2], (RawInputEvent{.kind = RawInputKind::key_press, .keycode = a, .keysym = XK_a}));
  EXPECT_EQ(rest[3], (RawInputEvent{.kind = RawInputKind::key_release, .keycode = a, .keysym = XK_a}));
}

// Whether the thread is blocked in a poll of one descriptor: the client library
// awaiting a reply (the listener's own wait polls two).
bool awaiting_a_reply(pid_t tid) {
  std::ifstream file("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  unsigned long descriptors = 0, count = 0;
  file >> number >> std::hex >> descriptors >> count;
  return file && (number == SYS_poll || number == SYS_ppoll) && count == 1;
}

TEST_F(X11Desktop, input_read_in_during_the_last_pointer_query_is_delivered_at_once) {
  ASSERT_TRUE(wait_for([](const RawInputEvent& e) { return e.kind == RawInputKind::motion; }, true));
  const pid_t tid = listener_tid.load();
  ASSERT_NE(tid, 0);
  // A move makes the listener ask for the pointer; the server, held meanwhile, answers only after a
  // click has been queued for the listener, so the click arrives with the answer.
  bool held_in_query = false;
  for (int attempt = 0; attempt < 5 && !held_in_query; ++attempt) {
    XTestFakeMotionEvent(display, -1, 400 + attempt, 300, CurrentTime);
    XGrabServer(display);
    XSync(display, False);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!(held_in_query = awaiting_a_reply(tid)) && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!held_in_query) {
      XUngrabServer(display);
      XSync(display, False);
    }
  }
  ASSERT_TRUE(held_in_query) << "the listener never waited for a pointer query";
  {
    std::lock_guard lock(mutex);
    events.clear();
  }
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  XUngrabServer(display);
  XFlush(display);
  EXPECT_TRUE(wait_for([](const RawInputEvent& e) {
    return e.kind == RawInputKind::button_press && e.button == 1;
  })) << "the press waited for further input";
}

TEST_F(X11Desktop, stop_ends_listening_cleanly) {
  ASSERT_TRUE(wait_for([](const RawInputEvent& e) { return e.kind == RawInputKind::motion; }, true));
  source->stop();
  listener.join();
  EXPECT_TRUE(result);
}

}  // namespace
}  // namespace nolu::platform
