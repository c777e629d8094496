// Bindings on F12: which one a press matches, and the latch that makes a
// press and its repeats one dispatch.
#include "custom_hotkeys/f12_shortcut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nolu {
namespace {

struct MatchCase {
  const char* name;
  Shortcuts shortcuts;
  std::uint32_t key;
  std::uint32_t modifiers;
  const char* action;  // null: none
};

class F12Match : public testing::TestWithParam<MatchCase> {};

TEST_P(F12Match, needs_f12_with_exactly_the_modifiers) {
  HotkeyShared shared;
  store_current_shortcuts(shared, GetParam().shortcuts);
  auto action = match_f12_shortcut(shared, GetParam().key, GetParam().modifiers);
  if (GetParam().action) {
    ASSERT_TRUE(action);
    EXPECT_EQ(*action, GetParam().action);
  } else {
    EXPECT_FALSE(action) << *action;
  }
}

const Binding kF8{0, 119}, kF9{0, 120};

INSTANTIATE_TEST_SUITE_P(
    Cases, F12Match,
    testing::Values(MatchCase{"plain_f12", Shortcuts{{0, 123}, kF8, kF9}, 123, 0, "gameMode"},
                    MatchCase{"ctrl_f12_bound_f12_alone", Shortcuts{{2, 123}, kF8, kF9}, 123, 0, nullptr},
                    MatchCase{"ctrl_f12_bound_ctrl_f12", Shortcuts{{2, 123}, kF8, kF9}, 123, 2, "gameMode"},
                    MatchCase{"ctrl_shift_f12_extra_modifier", Shortcuts{{2, 123}, kF8, kF9}, 123, 6,
                              nullptr},
                    MatchCase{"two_f12_bindings_each_its_own", Shortcuts{{0, 118}, {0, 123}, {1, 123}}, 123,
                              1, "togglePet"},
                    MatchCase{"same_modifiers_twice_first_wins", Shortcuts{{0, 118}, {4, 123}, {4, 123}}, 123,
                              4, "switchScreen"},
                    MatchCase{"another_key", Shortcuts{{0, 123}, kF8, kF9}, 122, 0, nullptr},
                    MatchCase{"no_f12_binding", Shortcuts{}, 123, 0, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(F12Match, nothing_matches_while_suspended) {
  HotkeyShared shared;
  store_current_shortcuts(shared, Shortcuts{{0, 123}, kF8, kF9});
  shared.suspended.store(true);
  EXPECT_FALSE(match_f12_shortcut(shared, 123, 0));
}

// One row per event: press (true) or release, modifiers, and whether it dispatches.
struct LatchStep {
  bool press;
  std::uint32_t modifiers;
  bool suspended;
  const char* dispatched;  // null: nothing
};

void run_steps(HotkeyShared& shared, const std::vector<LatchStep>& steps) {
  for (std::size_t i = 0; i < steps.size(); ++i) {
    shared.suspended.store(steps[i].suspended);
    auto action = on_f12_key_event(shared, steps[i].press, steps[i].modifiers);
    if (steps[i].dispatched) {
      ASSERT_TRUE(action) << "step " << i;
      EXPECT_EQ(*action, steps[i].dispatched) << "step " << i;
    } else {
      EXPECT_FALSE(action) << "step " << i;
    }
  }
}

TEST(F12Latch, a_press_and_its_repeats_dispatch_once_and_the_release_rearms) {
  HotkeyShared shared;
  store_current_shortcuts(shared, Shortcuts{{0, 123}, {2, 123}, kF9});
  run_steps(shared, {{true, 0, false, "gameMode"},
                     {true, 0, false, nullptr},
                     {true, 0, false, nullptr},
                     {false, 0, false, nullptr},
                     {true, 2, false, "switchScreen"},
                     {false, 2, false, nullptr},
                     {true, 4, false, nullptr},
                     {false, 4, false, nullptr},
                     {true, 0, false, "gameMode"}});
}

TEST(F12Latch, a_release_after_the_suspension_began_still_rearms) {
  HotkeyShared shared;
  store_current_shortcuts(shared, Shortcuts{{0, 123}, kF8, kF9});
  run_steps(shared, {{true, 0, false, "gameMode"},
                     {false, 0, true, nullptr},
                     {true, 0, true, nullptr},
                     {false, 0, true, nullptr},
                     {true, 0, false, "gameMode"}});
  EXPECT_TRUE(shared.f12_latch.load());
}

}  // namespace
}  // namespace nolu
