// The gamepad poller over scripted pads and a clock the test moves.
#include "gamepad_input/gamepad_poller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/fake/fake_pad_source.h"

namespace nolu {
namespace {

using platform::XInputPadState;
using namespace std::chrono_literals;

class Poller : public testing::Test {
 protected:
  // One poll cycle after `step`; the presses as "slot:button".
  std::vector<std::string> cycle(std::chrono::milliseconds step = 8ms) {
    now += step;
    GamepadPollCycle result = poll_gamepads(poller, pads, [this] { return now; });
    last_sleep = result.sleep;
    std::vector<std::string> out;
    for (const GamepadPress& press : result.presses)
      out.push_back(std::to_string(press.device_id) + ":" + std::string(press.button));
    return out;
  }
  std::vector<std::string> set_and_cycle(unsigned slot, XInputPadState state) {
    pads.set(slot, state);
    return cycle();
  }

  using Presses = std::vector<std::string>;
  GamepadClock::time_point now{};
  GamepadPoller poller = start_gamepad_poller(now);
  platform::FakePadSource pads;
  std::chrono::milliseconds last_sleep{};
};

XInputPadState buttons(std::uint16_t bits) { return XInputPadState{bits}; }
XInputPadState triggers(std::uint8_t left, std::uint8_t right = 0) { return XInputPadState{0, left, right}; }
XInputPadState left_stick(double x, double y) {
  return XInputPadState{0, 0, 0, static_cast<std::int16_t>(std::lround(x * 32767)),
                        static_cast<std::int16_t>(std::lround(y * 32767))};
}

TEST_F(Poller, a_button_fires_once_per_press_and_never_on_release_or_hold) {
  EXPECT_EQ(set_and_cycle(0, buttons(0)), Presses{});
  EXPECT_EQ(set_and_cycle(0, buttons(0x1000)), Presses{"0:a"});
  EXPECT_EQ(cycle(), Presses{});
  EXPECT_EQ(set_and_cycle(0, buttons(0)), Presses{});
  EXPECT_EQ(set_and_cycle(0, buttons(0x1000)), Presses{"0:a"});
}

TEST_F(Poller, presses_of_one_poll_follow_the_table_then_the_slots) {
  pads.set(0, buttons(0));
  pads.set(2, buttons(0));
  (void)cycle();
  pads.set(0, buttons(0x2000 | 0x1000 | 0x0001));
  pads.set(2, buttons(0x8000));
  EXPECT_EQ(cycle(), (Presses{"0:dpad-up", "0:a", "0:b", "2:y"}));
}

TEST_F(Poller, every_reportable_button_has_its_name_and_bits_0x400_0x800_never_fire) {
  pads.set(1, buttons(0));
  (void)cycle();
  EXPECT_EQ(
      set_and_cycle(1, buttons(0xFFFF)),
      (Presses{"1:dpad-up", "1:dpad-down", "1:dpad-left", "1:dpad-right", "1:start", "1:back", "1:left-stick",
               "1:right-stick", "1:left-shoulder", "1:right-shoulder", "1:a", "1:b", "1:x", "1:y"}));
  (void)set_and_cycle(1, buttons(0));
  EXPECT_EQ(set_and_cycle(1, buttons(0x0C00)), Presses{});
}

TEST_F(Poller, a_controller_connected_with_a_button_down_reports_it_only_when_pressed_again) {
  EXPECT_EQ(set_and_cycle(0, buttons(0x1000)), Presses{});
  EXPECT_EQ(cycle(), Presses{});
  EXPECT_EQ(set_and_cycle(0, buttons(0)), Presses{});
  EXPECT_EQ(set_and_cycle(0, buttons(0x1000)), Presses{"0:a"});
}

TEST_F(Poller, a_trigger_fires_above_39_and_holds_above_25) {
  const std::vector<std::pair<std::uint8_t, Presses>> steps{{0, {}},
                                                            {40, {"0:left-trigger"}},
                                                            {30, {}},
                                                            {45, {}},
                                                            {25, {}},
                                                            {40, {"0:left-trigger"}},
                                                            {0, {}},
                                                            {39, {}},
                                                            {39, {}},
                                                            {0, {}},
                                                            {255, {"0:left-trigger"}}};
  for (std::size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(set_and_cycle(0, triggers(steps[i].first)), steps[i].second) << "step " << i;
  (void)set_and_cycle(0, triggers(0, 0));
  EXPECT_EQ(set_and_cycle(0, triggers(0, 40)), Presses{"0:right-trigger"});
}

TEST_F(Poller, a_stick_fires_once_per_direction_and_turns_after_55_degrees) {
  EXPECT_EQ(set_and_cycle(0, left_stick(0, 0)), Presses{});
  EXPECT_EQ(set_and_cycle(0, left_stick(1, 0)), Presses{"0:left-stick-right"});
  EXPECT_EQ(cycle(), Presses{});
  // Exactly 55 degrees is not representable on the axes' integer grid; 54.99 stays within the turn.
  std::vector<double> angles;
  for (int degrees = 1; degrees <= 90; ++degrees) angles.push_back(degrees == 55 ? 54.99 : degrees);
  for (double degrees : angles) {
    const double rad = degrees / 57.29577951308232;
    Presses got = set_and_cycle(0, left_stick(std::cos(rad), std::sin(rad)));
    if (degrees == 56)
      EXPECT_EQ(got, Presses{"0:left-stick-up"}) << degrees;
    else
      EXPECT_EQ(got, Presses{}) << degrees;
  }
  EXPECT_EQ(set_and_cycle(0, left_stick(0, 0)), Presses{});
  EXPECT_EQ(set_and_cycle(0, left_stick(1, 0)), Presses{"0:left-stick-right"});
}

TEST_F(Poller, between_the_zones_a_stick_keeps_its_direction) {
  (void)set_and_cycle(0, left_stick(0, 0));
  EXPECT_EQ(set_and_cycle(0, left_stick(0, -1)), Presses{"0:left-stick-down"});
  EXPECT_EQ(set_and_cycle(0, left_stick(0, -0.5)), Presses{}) << "r2 0.25";
  EXPECT_EQ(set_and_cycle(0, left_stick(0, -1)), Presses{}) << "same direction again";
  EXPECT_EQ(set_and_cycle(0, left_stick(0.5, 0)), Presses{});
  EXPECT_EQ(set_and_cycle(0, left_stick(-1, 0)), Presses{"0:left-stick-left"});
}

TEST_F(Poller, a_stick_pushed_at_connection_waits_for_the_rest_zone) {
  EXPECT_EQ(set_and_cycle(0, left_stick(0, 1)), Presses{});
  EXPECT_EQ(set_and_cycle(0, left_stick(1, 0)), Presses{});
  EXPECT_EQ(set_and_cycle(0, left_stick(0.34, 0)), Presses{}) << "inside the rest zone";
  EXPECT_EQ(set_and_cycle(0, left_stick(0, 1)), Presses{"0:left-stick-up"});
}

TEST_F(Poller, a_diagonal_counts_as_horizontal_and_sticks_have_their_own_bits) {
  (void)set_and_cycle(0, XInputPadState{});
  // Full deflection normalises both axes to exactly 1 (32767 up or right, -32768 down or left).
  EXPECT_EQ(set_and_cycle(0, XInputPadState{0, 0, 0, -32768, 32767, 32767, -32768}),
            (Presses{"0:left-stick-left", "0:right-stick-right"}));
  (void)set_and_cycle(0, XInputPadState{});
  EXPECT_EQ(set_and_cycle(0, XInputPadState{0, 0, 0, 0, 0, 0, 32767}), Presses{"0:right-stick-up"});
  (void)set_and_cycle(0, XInputPadState{});
  EXPECT_EQ(set_and_cycle(0, XInputPadState{0, 0, 0, 0, 0, 0, -32768}), Presses{"0:right-stick-down"});
}

TEST_F(Poller, the_rest_zone_ends_at_a_radius_of_0_35) {
  PadState pad;
  (void)stick_direction_flags(pad, 0, 0, 0, 0);
  (void)stick_direction_flags(pad, 32767, 0, 0, 0);
  ASSERT_EQ(pad.left.direction, 1);
  (void)stick_direction_flags(pad, static_cast<std::int16_t>(0.349 * 32767), 0, 0, 0);
  EXPECT_EQ(pad.left.direction, kNoDirection) << "at rest";
  (void)stick_direction_flags(pad, 32767, 0, 0, 0);
  (void)stick_direction_flags(pad, static_cast<std::int16_t>(0.351 * 32767), 0, 0, 0);
  EXPECT_EQ(pad.left.direction, 1) << "just outside the rest zone the direction holds";
}

TEST_F(Poller, unplugging_resets_and_absent_slots_are_retried_once_a_second) {
  (void)set_and_cycle(0, buttons(0x1000));
  EXPECT_EQ(last_sleep, 8ms);
  pads.set(0, std::nullopt);
  EXPECT_EQ(cycle(), Presses{});
  EXPECT_EQ(last_sleep, 100ms);
  const int reads = pads.reads(0);
  pads.set(0, buttons(0));
  for (int i = 0; i < 9; ++i) (void)cycle(100ms);
  EXPECT_EQ(pads.reads(0), reads) << "not before a second has passed";
  EXPECT_EQ(cycle(100ms), Presses{});
  EXPECT_EQ(pads.reads(0), reads + 1);
  EXPECT_EQ(last_sleep, 8ms);
  EXPECT_EQ(set_and_cycle(0, buttons(0x1000)), Presses{"0:a"}) << "a fresh press after the reset";

  // Slot 3 failed at 1016 ms; cycles now run every 8 ms from 1024 ms and reach 2016 ms in 124 steps.
  const int absent_reads = pads.reads(3);
  for (int i = 0; i < 123; ++i) (void)cycle(8ms);
  EXPECT_EQ(pads.reads(3), absent_reads) << "an absent slot waits its second while another is present";
  (void)cycle(8ms);
  EXPECT_EQ(pads.reads(3), absent_reads + 1);
}

TEST_F(Poller, with_no_controller_a_cycle_is_due_once_a_second_and_with_one_every_cycle) {
  EXPECT_TRUE(gamepad_poll_due(poller, now)) << "every slot is due at the start";
  EXPECT_EQ(cycle(0ms), Presses{});
  int due = 0;
  for (int i = 0; i < 20; ++i) {
    now += 100ms;
    if (gamepad_poll_due(poller, now)) ++due, (void)cycle(0ms);
  }
  EXPECT_EQ(due, 2) << "two seconds of 100 ms cycles read the empty slots twice";
  EXPECT_EQ(next_gamepad_poll(poller), now + 1000ms) << "a loop with no controller may sleep a second";

  pads.set(2, buttons(0));
  (void)cycle(1000ms);  // plugged in: found at the slot's next second
  for (int i = 0; i < 5; ++i) {
    now += 8ms;
    EXPECT_TRUE(gamepad_poll_due(poller, now)) << "a present controller is read in every cycle";
    (void)cycle(0ms);
  }
}

}  // namespace
}  // namespace nolu
