// The active window reaches LAST_FOREGROUND_WINDOW through the publisher, the
// hook's snapshot and the hook thread, as in the program.
#include "lib/input/foreground_tracking.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "lib/input/foreground_window.h"
#include "platform/fake/fake_active_window_source.h"
#include "platform/fake/fake_input_source.h"

namespace nolu {
namespace {

using platform::ActiveWindow;
using platform::FakeActiveWindowSource;
using platform::FakeInputSource;
using platform::RawInputEvent;
using platform::RawInputKind;

// Hands foreground windows to the real slot, as the program's host does.
class SlotHost : public InputHookHost {
 public:
  void emit(const HookEmit&) override {}
  bool hotkeys_suspended() const override { return false; }
  void remember_foreground_window(std::uint64_t window) override {
    if (window != last_foreground_window()) nolu::remember_foreground_window(window);
  }
  bool post_to_main(std::function<void()>) override { return true; }
  void log_error(std::string_view) override {}
  void run_window_work(const WindowWork&) override {}
};

constexpr std::uint64_t kPetWindow = 0x400001;

class ForegroundTracking : public testing::Test {
 protected:
  void SetUp() override {
    nolu::remember_foreground_window(0);
    cell->update([](WindowSnapshot& s) { s.main = WindowSnapshot::PetWindow{.native_id = kPetWindow}; });
  }

  // One key release through the hook thread, as the desktop would send it.
  void press_a_key() {
    FakeInputSource input(
        {.events = {{.kind = RawInputKind::key_release, .keycode = 38, .keysym = 'a'}}, .grab_error = "x"});
    testing::internal::CaptureStderr();
    input_hook_thread(input, shared);
    testing::internal::GetCapturedStderr();
  }

  FakeActiveWindowSource source;
  std::shared_ptr<WindowSnapshotCell> cell = std::make_shared<WindowSnapshotCell>();
  InputHookShared shared{std::make_shared<MainPassthroughState>(), cell, std::make_shared<SlotHost>()};
};

TEST_F(ForegroundTracking, an_announced_activation_reaches_the_slot_with_the_next_event) {
  source.activate({0x1200007, "XTerm"}, false);
  publish_active_window(source, *cell);
  press_a_key();
  EXPECT_EQ(last_foreground_window(), 0x1200007u);

  source.activate({0x1400003, "Firefox-esr"});
  ASSERT_TRUE(on_active_window_notices(source, *cell));
  EXPECT_EQ(cell->read()->foreground_window, 0x1400003u);
  EXPECT_EQ(cell->read()->foreground_class, "Firefox-esr");
  press_a_key();
  EXPECT_EQ(last_foreground_window(), 0x1400003u);
}

TEST_F(ForegroundTracking, the_pet_window_in_front_keeps_the_window_before_it) {
  source.activate({0x1200007, "XTerm"});
  ASSERT_TRUE(on_active_window_notices(source, *cell));
  press_a_key();
  source.activate({kPetWindow, "NoluMoxle"});
  ASSERT_TRUE(on_active_window_notices(source, *cell));
  press_a_key();
  EXPECT_EQ(last_foreground_window(), 0x1200007u);
}

TEST_F(ForegroundTracking, without_an_announcement_nothing_is_read_or_published) {
  publish_active_window(source, *cell);
  const int reads = source.reads();
  auto before = cell->read();
  source.activate({0x1200007, "XTerm"}, false);
  ASSERT_TRUE(on_active_window_notices(source, *cell));
  EXPECT_EQ(source.reads(), reads);
  EXPECT_EQ(cell->read(), before);
}

TEST_F(ForegroundTracking, an_unchanged_window_is_not_published_again) {
  source.activate({0x1200007, "XTerm"});
  ASSERT_TRUE(on_active_window_notices(source, *cell));
  auto before = cell->read();
  source.activate({0x1200007, "XTerm"});
  ASSERT_TRUE(on_active_window_notices(source, *cell));
  EXPECT_EQ(cell->read(), before);
}

TEST_F(ForegroundTracking, a_lost_source_says_so_and_the_last_window_stays) {
  source.activate({0x1200007, "XTerm"});
  ASSERT_TRUE(on_active_window_notices(source, *cell));
  source.lose_connection("ConnectionLost(\"gone\")");
  Status watched = on_active_window_notices(source, *cell);
  ASSERT_FALSE(watched);
  EXPECT_EQ(watched.error(), "ConnectionLost(\"gone\")");
  EXPECT_EQ(cell->read()->foreground_window, 0x1200007u);
}

TEST_F(ForegroundTracking, the_start_stores_the_active_window_or_none) {
  nolu::remember_foreground_window(5);
  remember_start_foreground_window(source);
  EXPECT_EQ(last_foreground_window(), 0u);
  source.activate({0x1200007, "XTerm"}, false);
  remember_start_foreground_window(source);
  EXPECT_EQ(last_foreground_window(), 0x1200007u);
}

}  // namespace
}  // namespace nolu
