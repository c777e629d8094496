#include "lib/input/cursor_override.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/fake/fake_system_cursors.h"

namespace nolu {
namespace {

using platform::CursorLook;
using platform::FakeSystemCursors;
using namespace std::chrono_literals;

struct Override {
  std::shared_ptr<FakeSystemCursors> cursors = std::make_shared<FakeSystemCursors>();
  CursorOverride o{cursors};
};

// Steps of the cursor override as its callers take them.
using Step = std::function<void(CursorOverride&)>;
Step command(const char* kind) {
  return [kind](CursorOverride& o) { set_overlay_cursor(o, kind); };
}
Step hook_move(bool hold, bool over_regions) {
  return [=](CursorOverride& o) { set_overlay_cursor_active(o, true, hold, over_regions); };
}
Step tick() {
  return [](CursorOverride& o) { apply_system_cursor(o, o.cursor_override_mode.load()); };
}
Step force_ignore_off() {
  return [](CursorOverride& o) { end_cursor_override(o); };
}

struct Row {
  const char* name;
  std::vector<Step> steps;
  std::optional<CursorLook> showing;
  std::vector<std::string> calls;
};

class CursorOverrideSequence : public testing::TestWithParam<Row> {};

TEST_P(CursorOverrideSequence, shows_what_the_callers_asked_for) {
  Override t;
  // Without the loop thread: its re-applying every few milliseconds would add
  // reasserts between the steps by timing. The loop has its own tests below.
  t.o.cursor_loop_started.store(true);
  for (const Step& step : GetParam().steps) step(t.o);
  EXPECT_EQ(t.cursors->showing(), GetParam().showing);
  EXPECT_EQ(t.cursors->calls(), GetParam().calls);
  EXPECT_EQ(t.o.system_cursors_replaced.load(), GetParam().showing.has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CursorOverrideSequence,
    testing::Values(
        Row{"pointer_shows_the_hand_at_once", {command("pointer")}, CursorLook::hand, {"replace hand"}},
        Row{"the_same_mode_again_only_reasserts",
            {command("pointer"), tick(), tick()},
            CursorLook::hand,
            {"replace hand", "reassert hand", "reassert hand"}},
        Row{"grab_alone_changes_nothing", {command("grab")}, std::nullopt, {}},
        Row{"grab_takes_effect_at_the_next_move_on_the_regions",
            {command("grab"), hook_move(false, true)},
            CursorLook::arrow,
            {"replace arrow"}},
        Row{"pointer_kind_shows_the_hand_while_holding",
            {command("pointer"), hook_move(true, false)},
            CursorLook::hand,
            {"replace hand", "reassert hand"}},
        Row{"leaving_the_regions_restores",
            {command("pointer"), hook_move(false, false)},
            std::nullopt,
            {"replace hand", "restore"}},
        // The kind is forgotten on the way out: coming back shows the arrow.
        Row{"coming_back_shows_the_arrow",
            {command("pointer"), hook_move(false, false), hook_move(false, true)},
            CursorLook::arrow,
            {"replace hand", "restore", "replace arrow"}},
        Row{"grab_to_grabbing_replaces_again",
            {command("grab"), hook_move(false, true), command("grabbing"), hook_move(true, false)},
            CursorLook::arrow,
            {"replace arrow", "replace arrow"}},
        Row{"an_other_kind_restores",
            {command("pointer"), command("Pointer")},
            std::nullopt,
            {"replace hand", "restore"}},
        Row{"nothing_replaced_nothing_restored",
            {command("default"), hook_move(false, false)},
            std::nullopt,
            {}},
        Row{"force_ignore_off_restores",
            {command("pointer"), force_ignore_off()},
            std::nullopt,
            {"replace hand", "restore"}},
        Row{"disabled_activation_restores",
            {command("pointer"), [](CursorOverride& o) { set_overlay_cursor_active(o, false, true, true); }},
            std::nullopt,
            {"replace hand", "restore"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CursorOverride, reset_restores_even_when_nothing_was_replaced) {
  Override t;
  reset_cursor_override(t.o);
  EXPECT_EQ(t.cursors->calls(), (std::vector<std::string>{"restore"}));

  set_overlay_cursor(t.o, "pointer");
  reset_cursor_override(t.o);
  EXPECT_EQ(t.cursors->showing(), std::nullopt);
  EXPECT_EQ(t.o.requested_cursor_kind.load(), kCursorKindNone);
  EXPECT_EQ(t.o.cursor_override_mode.load(), kCursorModeOff);
  EXPECT_EQ(t.o.applied_cursor_mode.load(), kCursorModeOff);
}

TEST(CursorOverride, a_cursor_that_cannot_be_made_changes_nothing_until_a_later_call_can) {
  Override t;
  t.cursors->fail_replace = true;
  set_overlay_cursor(t.o, "pointer");
  EXPECT_EQ(t.cursors->showing(), std::nullopt);
  EXPECT_FALSE(t.o.system_cursors_replaced.load());
  t.cursors->fail_replace = false;
  apply_system_cursor(t.o, kCursorModeHand);
  EXPECT_EQ(t.cursors->showing(), CursorLook::hand);
}

TEST(CursorOverride, mode_off_in_the_loop_restores_nothing_by_itself) {
  Override t;
  set_overlay_cursor(t.o, "pointer");
  t.o.cursor_override_mode.store(kCursorModeOff);
  apply_system_cursor(t.o, kCursorModeHand);  // a tick that read the mode before it went off
  std::this_thread::sleep_for(40ms);
  EXPECT_EQ(t.cursors->showing(), CursorLook::hand);
  // The loop may have reasserted the hand before the mode went off; it never restores.
  const std::vector<std::string> calls = t.cursors->calls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "replace hand");
  for (const std::string& call : calls) EXPECT_NE(call, "restore");
}

TEST(CursorOverride, loop_reapplies_while_on_and_sleeps_while_off) {
  Override t;
  set_overlay_cursor(t.o, "pointer");
  for (int i = 0; i < 200 && t.cursors->calls().size() < 4; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_GE(t.cursors->calls().size(), 4u) << "the loop re-applies the hand while the override is on";

  set_overlay_cursor(t.o, "default");
  t.cursors->clear_calls();
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(t.cursors->calls().empty()) << "the loop wakes while the override is off";

  set_overlay_cursor(t.o, "pointer");
  for (int i = 0; i < 200 && t.cursors->calls().size() < 3; ++i) std::this_thread::sleep_for(5ms);
  EXPECT_GE(t.cursors->calls().size(), 3u) << "the loop wakes when the override comes back";
}

// A restore that runs while another thread is about to replace the cursors
// must not be overtaken: once the override is off, the cursors stay the
// theme's. The replacement is slowed to widen the window between the
// decision to replace and the replacement itself.
TEST(CursorOverride, restore_is_not_overtaken_by_a_replacement_decided_before_it) {
  for (int round = 0; round < 150; ++round) {
    Override t;
    t.cursors->replace_takes = 50us;
    set_cursor_override_mode(t.o, kCursorModeHand);
    std::atomic<bool> stop{false};
    std::atomic<int> applied{0};
    std::thread hook([&] {
      while (!stop.load()) {
        // As the loop does: the mode read first (on), the cursor applied after.
        apply_system_cursor(t.o, kCursorModeHand);
        applied.fetch_add(1);
      }
    });
    while (applied.load() < 2) std::this_thread::yield();
    set_overlay_cursor(t.o, "default");
    stop = true;
    hook.join();
    EXPECT_EQ(t.cursors->showing(), std::nullopt) << "round " << round;
    EXPECT_FALSE(t.o.system_cursors_replaced.load()) << "round " << round;
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace nolu
