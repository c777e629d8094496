// Hotkey grabs against a real X server (skipped without one): keys reach the
// grab and nothing else, lock keys change nothing, a variant another client
// holds fails the whole grab, and a keymap change moves the grab along.
#include "platform/x11/x11_key_grab_source.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#undef Status

namespace nolu::platform {
namespace {

using namespace std::chrono_literals;

TEST(X11KeyGrabSource, running_without_a_display_fails_with_its_name) {
  auto source = make_x11_key_grab_source(":987654");
  Status ran = source->run(KeyGrabHandlers{});
  ASSERT_FALSE(ran);
  EXPECT_EQ(ran.error(), "MissingDisplay(\":987654\")");
  EXPECT_FALSE(source->grab(5007, KeyCombo{0, 118})) << "no grab outside a run";
}

class X11Grabs : public testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no DISPLAY";
    display = XOpenDisplay(nullptr);
    if (!display) GTEST_SKIP() << "cannot open DISPLAY";
    int event, error, major, minor;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTEST";
    // The first key the test's keyboard sends switches the server to that keyboard's map, which
    // every client is told of: done here, before any grab, so it falls on no held key.
    tap(XK_Shift_L);
    source = make_x11_key_grab_source();
    thread = std::thread([this] {
      KeyGrabHandlers handlers;
      handlers.ready = [this] { notify([this] { ready = true; }); };
      handlers.key = [this](const GrabbedKey& key) { notify([&] { keys.push_back(key); }); };
      handlers.wake = [this] {
        std::unique_lock lock(mutex);
        while (!work.empty()) {
          auto job = std::move(work.front());
          work.pop_front();
          lock.unlock();
          job();
          lock.lock();
          ++jobs_done;
          changed.notify_all();
        }
      };
      result = source->run(handlers);
    });
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, 5s, [this] { return ready; }));
  }
  void TearDown() override {
    if (thread.joinable()) {
      source->stop();
      thread.join();
      EXPECT_TRUE(result) << result.error();
    }
    if (display) XCloseDisplay(display);
  }

  void notify(const std::function<void()>& edit) {
    std::lock_guard lock(mutex);
    edit();
    changed.notify_all();
  }

  // Runs `job` on the source's thread and waits for it.
  void on_grab_thread(std::function<void()> job) {
    std::unique_lock lock(mutex);
    const int target = jobs_done + 1;
    work.push_back(std::move(job));
    lock.unlock();
    source->wake();
    lock.lock();
    ASSERT_TRUE(changed.wait_for(lock, 5s, [&] { return jobs_done >= target; }));
  }
  bool grab(int id, KeyCombo combo) {
    bool taken = false;
    on_grab_thread([&] { taken = source->grab(id, combo); });
    return taken;
  }
  void ungrab(int id) {
    on_grab_thread([&] { source->ungrab(id); });
  }

  void key(KeySym keysym, bool press) {
    XTestFakeKeyEvent(display, XKeysymToKeycode(display, keysym), press, CurrentTime);
    XSync(display, False);
  }
  void tap(KeySym keysym, std::vector<KeySym> modifiers = {}) {
    for (KeySym m : modifiers) key(m, true);
    key(keysym, true);
    key(keysym, false);
    for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) key(*m, false);
  }
  // The keys seen once `count` have arrived (or after the wait when fewer come). A busy test
  // desktop can take seconds over the first injected key, when it compiles the keymap.
  std::vector<GrabbedKey> keys_after(std::size_t count, std::chrono::milliseconds wait = 10s) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, wait, [&] { return keys.size() >= count; });
    std::vector<GrabbedKey> out(keys.begin(), keys.end());
    keys.clear();
    return out;
  }

  // Another client's grab through a checked request: true when it was granted.
  bool other_client_grabs(KeySym keysym, unsigned modifiers) {
    xcb_connection_t* connection = XGetXCBConnection(display);
    auto cookie =
        xcb_grab_key_checked(connection, 0, static_cast<xcb_window_t>(DefaultRootWindow(display)),
                             static_cast<std::uint16_t>(modifiers), XKeysymToKeycode(display, keysym),
                             XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    xcb_generic_error_t* error = xcb_request_check(connection, cookie);
    std::free(error);
    return error == nullptr;
  }
  void other_client_ungrabs(KeySym keysym, unsigned modifiers) {
    XUngrabKey(display, XKeysymToKeycode(display, keysym), modifiers, DefaultRootWindow(display));
    XSync(display, False);
  }

  Display* display = nullptr;
  std::unique_ptr<KeyGrabSource> source;
  std::thread thread;
  Status result = ok_status();
  std::mutex mutex;
  std::condition_variable changed;
  bool ready = false;
  std::deque<std::function<void()>> work;
  int jobs_done = 0;
  std::vector<GrabbedKey> keys;
};

TEST_F(X11Grabs, a_grabbed_key_is_reported_with_its_release) {
  ASSERT_TRUE(grab(5007, KeyCombo{0, 118}));
  tap(XK_F7);
  EXPECT_EQ(keys_after(2), (std::vector<GrabbedKey>{{5007, true, 118, 0}, {5007, false, 118, 0}}));
  ungrab(5007);
  tap(XK_F7);
  EXPECT_TRUE(keys_after(1, 300ms).empty()) << "nothing after the ungrab";
}

TEST_F(X11Grabs, only_the_exact_modifiers_match_and_lock_keys_change_nothing) {
  ASSERT_TRUE(grab(5009, KeyCombo{3, 0x4B}));  // Ctrl+Alt+K
  tap(XK_k);
  tap(XK_k, {XK_Control_L});
  tap(XK_k, {XK_Control_L, XK_Alt_L, XK_Shift_L});
  EXPECT_TRUE(keys_after(1, 300ms).empty());

  tap(XK_k, {XK_Control_L, XK_Alt_L});
  tap(XK_Caps_Lock);
  tap(XK_k, {XK_Control_L, XK_Alt_L});
  tap(XK_Caps_Lock);
  tap(XK_Num_Lock);
  tap(XK_k, {XK_Control_L, XK_Alt_L});
  tap(XK_Num_Lock);
  const std::vector<GrabbedKey> got = keys_after(6);
  ASSERT_EQ(got.size(), 6u);
  for (std::size_t i = 0; i < got.size(); ++i)
    EXPECT_EQ(got[i], (GrabbedKey{5009, i % 2 == 0, 0x4B, 3})) << i;
}

TEST_F(X11Grabs, a_variant_held_elsewhere_fails_the_grab_and_releases_the_others) {
  unsigned num_lock = 0;
  XModifierKeymap* map = XGetModifierMapping(display);
  const KeyCode num_lock_key = XKeysymToKeycode(display, XK_Num_Lock);
  for (int m = 0; m < 8; ++m)
    for (int i = 0; i < map->max_keypermod; ++i)
      if (num_lock_key && map->modifiermap[m * map->max_keypermod + i] == num_lock_key) num_lock = 1u << m;
  XFreeModifiermap(map);
  ASSERT_NE(num_lock, 0u);

  ASSERT_TRUE(other_client_grabs(XK_j, ControlMask | Mod1Mask | num_lock));
  EXPECT_FALSE(grab(5008, KeyCombo{3, 0x4A}));
  other_client_ungrabs(XK_j, ControlMask | Mod1Mask | num_lock);
  EXPECT_TRUE(other_client_grabs(XK_j, ControlMask | Mod1Mask)) << "the variant taken first was given back";
  EXPECT_TRUE(other_client_grabs(XK_j, ControlMask | Mod1Mask | LockMask));
  other_client_ungrabs(XK_j, ControlMask | Mod1Mask);
  other_client_ungrabs(XK_j, ControlMask | Mod1Mask | LockMask);

  ASSERT_TRUE(grab(5008, KeyCombo{3, 0x4A}));
  EXPECT_FALSE(other_client_grabs(XK_j, ControlMask | Mod1Mask)) << "held now";
  ungrab(5008);
  EXPECT_TRUE(other_client_grabs(XK_j, ControlMask | Mod1Mask));
  other_client_ungrabs(XK_j, ControlMask | Mod1Mask);
}

TEST_F(X11Grabs, a_held_key_repeats_as_presses_and_ends_with_one_release) {
  ASSERT_TRUE(grab(5007, KeyCombo{0, 118}));
  key(XK_F7, true);
  std::this_thread::sleep_for(1200ms);
  key(XK_F7, false);
  std::vector<GrabbedKey> got = keys_after(100, 1s);
  ASSERT_GE(got.size(), 2u);
  for (std::size_t i = 0; i + 1 < got.size(); ++i) EXPECT_TRUE(got[i].press) << i;
  EXPECT_FALSE(got.back().press);
}

TEST_F(X11Grabs, follows_its_key_to_a_new_keycode_and_fails_on_a_keyboard_without_it) {
  const KeyCode f7 = XKeysymToKeycode(display, XK_F7);
  const KeyCode f6 = XKeysymToKeycode(display, XK_F6);
  ASSERT_TRUE(f7 && f6);
  // The two rows as they are, to put back at the end.
  int per_key = 0;
  KeySym* f7_row = XGetKeyboardMapping(display, f7, 1, &per_key);
  int per_key_f6 = 0;
  KeySym* f6_row = XGetKeyboardMapping(display, f6, 1, &per_key_f6);
  auto map_one = [&](KeyCode code, KeySym sym) {
    XChangeKeyboardMapping(display, code, 1, &sym, 1);
    XSync(display, False);
  };

  ASSERT_TRUE(grab(5007, KeyCombo{0, 118}));
  map_one(f7, XK_F6);
  map_one(f6, XK_F7);
  // The source sees the new mapping and grabs again in its own time (a loaded machine takes
  // longer): the key is typed until the grab takes it, for 10 s at most.
  std::vector<GrabbedKey> got;
  for (int i = 0; i < 40 && got.size() < 2; ++i) {
    XTestFakeKeyEvent(display, f6, True, CurrentTime);
    XTestFakeKeyEvent(display, f6, False, CurrentTime);
    XSync(display, False);
    got = keys_after(2, 250ms);
  }
  EXPECT_EQ(got.size(), 2u) << "the grab followed F7 to its new key";

  map_one(f6, NoSymbol);
  // Until the source has seen that mapping too, the grab may still be granted: asked again.
  bool granted = true;
  for (int i = 0; i < 100 && granted; ++i) {
    granted = grab(5008, KeyCombo{0, 118});
    if (granted) {
      ungrab(5008);
      std::this_thread::sleep_for(100ms);
    }
  }
  EXPECT_FALSE(granted) << "no key types F7 now";

  XChangeKeyboardMapping(display, f7, per_key, f7_row, 1);
  XChangeKeyboardMapping(display, f6, per_key_f6, f6_row, 1);
  XSync(display, False);
  XFree(f7_row);
  XFree(f6_row);
}

}  // namespace
}  // namespace nolu::platform
