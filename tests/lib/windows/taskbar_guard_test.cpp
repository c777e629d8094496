#include "lib/windows/taskbar_guard.h"

#include <gtest/gtest.h>

namespace nolu {
namespace {

using namespace std::chrono_literals;
using Phase = TaskbarGuardState::Phase;

constexpr std::uint32_t kButtonWithoutActivation = kExStyleNoActivate | kExStyleAppWindow;
constexpr std::uint32_t kNoActivateFlag = 0x0010;  // SWP_NOACTIVATE
const auto kStart = std::chrono::steady_clock::time_point{} + 1h;

TEST(TaskbarGuard, arms_only_on_a_pure_z_order_change_of_a_window_with_a_button) {
  struct Case {
    const char* name;
    std::uint32_t flags, ex_style;
    Phase expected;
  } cases[] = {
      {"z-order only", kZOrderOnlyFlags, kButtonWithoutActivation, Phase::armed},
      {"also no-activate", kZOrderOnlyFlags | kNoActivateFlag, kButtonWithoutActivation, Phase::idle},
      {"no taskbar button", kZOrderOnlyFlags, kExStyleNoActivate, Phase::idle},
      {"activatable", kZOrderOnlyFlags, kExStyleAppWindow, Phase::idle},
  };
  for (const Case& c : cases) {
    TaskbarGuardState state;
    guard_position_changing(state, c.flags, c.ex_style, kStart);
    EXPECT_EQ(state.phase, c.expected) << c.name;
  }
}

TEST(TaskbarGuard, guards_activations_within_100_ms_and_latches_on_activation) {
  struct Step {
    const char* name;
    enum { restack, activate, deactivate, destroy } what;
    std::chrono::milliseconds at;
    std::intptr_t passed;  // parameter passed on for an activation
    Phase after;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"activation 50 ms after, then a deactivation",
       {{"restack", Step::restack, 0ms, 0, Phase::armed},
        {"activate", Step::activate, 50ms, kNoFrameRepaint, Phase::latched},
        {"deactivate", Step::deactivate, 500ms, kNoFrameRepaint, Phase::idle},
        {"again", Step::activate, 510ms, 7, Phase::idle}}},
      {"activation 150 ms after",
       {{"restack", Step::restack, 0ms, 0, Phase::armed}, {"late", Step::activate, 150ms, 7, Phase::idle}}},
      {"deadline exactly",
       {{"restack", Step::restack, 0ms, 0, Phase::armed},
        {"on time", Step::deactivate, 100ms, kNoFrameRepaint, Phase::idle}}},
      {"a second restack moves the deadline",
       {{"restack", Step::restack, 0ms, 0, Phase::armed},
        {"restack", Step::restack, 80ms, 0, Phase::armed},
        {"activate", Step::activate, 150ms, kNoFrameRepaint, Phase::latched},
        {"restack while latched", Step::restack, 160ms, 0, Phase::latched}}},
      {"no restack", {{"activate", Step::activate, 10ms, 7, Phase::idle}}},
      {"destroyed",
       {{"restack", Step::restack, 0ms, 0, Phase::armed},
        {"destroy", Step::destroy, 10ms, 0, Phase::idle},
        {"activate", Step::activate, 20ms, 7, Phase::idle}}},
  };
  for (const Case& c : cases) {
    TaskbarGuardState state;
    for (const Step& step : c.steps) {
      const auto now = kStart + step.at;
      switch (step.what) {
        case Step::restack:
          guard_position_changing(state, kZOrderOnlyFlags, kButtonWithoutActivation, now);
          break;
        case Step::activate:
        case Step::deactivate:
          EXPECT_EQ(guard_nc_activate(state, step.what == Step::activate, 7, now), step.passed)
              << c.name << ": " << step.name;
          break;
        case Step::destroy:
          guard_destroyed(state);
          break;
      }
      EXPECT_EQ(state.phase, step.after) << c.name << ": " << step.name;
    }
  }
}

}  // namespace
}  // namespace nolu
