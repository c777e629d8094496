#include "gamepad_input/gamepad_poller.h"

#include <algorithm>

#include <cmath>

namespace nolu {

const std::array<GamepadButton, 24> GAMEPAD_BUTTONS{{
    {0x1, "dpad-up"},
    {0x2, "dpad-down"},
    {0x4, "dpad-left"},
    {0x8, "dpad-right"},
    {0x10, "start"},
    {0x20, "back"},
    {0x40, "left-stick"},
    {0x80, "right-stick"},
    {0x100, "left-shoulder"},
    {0x200, "right-shoulder"},
    {0x1000, "a"},
    {0x2000, "b"},
    {0x4000, "x"},
    {0x8000, "y"},
    {0x10000, "left-trigger"},
    {0x20000, "right-trigger"},
    {0x40000, "left-stick-up"},
    {0x80000, "left-stick-right"},
    {0x100000, "left-stick-down"},
    {0x200000, "left-stick-left"},
    {0x400000, "right-stick-up"},
    {0x800000, "right-stick-right"},
    {0x1000000, "right-stick-down"},
    {0x2000000, "right-stick-left"},
}};

const std::array<double, 4> STICK_DIRECTION_ANGLES{90.0, 0.0, -90.0, 180.0};

namespace {

constexpr std::uint32_t kReportedButtonBits = 0xF3FF;
constexpr std::uint32_t kLeftTriggerBit = 0x10000;
constexpr std::uint32_t kRightTriggerBit = 0x20000;
constexpr std::uint32_t kLeftStickBase = 0x40000;
constexpr std::uint32_t kRightStickBase = 0x400000;
// A trigger is pressed above 39 and counts as held while above 25.
constexpr std::uint8_t kTriggerPress = 39;
constexpr std::uint8_t kTriggerHold = 25;
// 0.35 * 0.35 in double precision, one step below 0.1225.
constexpr double kRestZone = 0.35 * 0.35;
constexpr double kFireZone = 0.36;
constexpr double kTurnDegrees = 55.0;
constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr std::chrono::seconds kAbsentRetry{1};
constexpr std::chrono::milliseconds kAbsentSleep{100};

double normalised(std::int16_t v) { return v >= 0 ? v / 32767.0 : v / 32768.0; }

std::uint32_t stick_flags(StickState& stick, std::int16_t raw_x, std::int16_t raw_y, std::uint32_t base) {
  const double x = normalised(raw_x);
  const double y = normalised(raw_y);
  const double r2 = x * x + y * y;
  const bool at_rest = r2 <= kRestZone;
  if (!stick.initialized) {
    stick.initialized = true;
    stick.armed = at_rest;
    return 0;
  }
  if (at_rest) {
    stick.armed = true;
    stick.direction = kNoDirection;
    return 0;
  }
  if (r2 < kFireZone || !stick.armed) return 0;
  const std::uint8_t candidate = std::abs(x) >= std::abs(y) ? (x >= 0 ? 1 : 3) : (y >= 0 ? 0 : 2);
  if (stick.direction != kNoDirection) {
    const double angle = std::atan2(y, x) * kDegreesPerRadian;
    double d = std::fmod(angle - STICK_DIRECTION_ANGLES[stick.direction] + 180.0, 360.0);
    if (d < 0) d += 360.0;
    if (std::abs(d - 180.0) <= kTurnDegrees) return 0;
  }
  stick.direction = candidate;
  return base << candidate;
}

std::uint32_t trigger_bit(std::uint8_t value, std::uint32_t prev, std::uint32_t bit) {
  const std::uint8_t threshold = (prev & bit) ? kTriggerHold : kTriggerPress;
  return value > threshold ? bit : 0;
}

}  // namespace

std::uint32_t stick_direction_flags(PadState& pad, std::int16_t left_x, std::int16_t left_y,
                                    std::int16_t right_x, std::int16_t right_y) {
  const std::uint32_t left = stick_flags(pad.left, left_x, left_y, kLeftStickBase);
  return left | stick_flags(pad.right, right_x, right_y, kRightStickBase);
}

GamepadPoller start_gamepad_poller(GamepadClock::time_point start) {
  GamepadPoller poller;
  for (ControllerPoll& controller : poller.controllers) controller.next_poll = start;
  return poller;
}

bool gamepad_poll_due(const GamepadPoller& poller, GamepadClock::time_point at) {
  for (const ControllerPoll& controller : poller.controllers)
    if (controller.connected_in_cycle || at >= controller.next_poll) return true;
  return false;
}

GamepadClock::time_point next_gamepad_poll(const GamepadPoller& poller) {
  GamepadClock::time_point next = GamepadClock::time_point::max();
  for (const ControllerPoll& controller : poller.controllers) next = std::min(next, controller.next_poll);
  return next;
}

GamepadPollCycle poll_gamepads(GamepadPoller& poller, platform::PadSource& pads,
                               const std::function<GamepadClock::time_point()>& now) {
  GamepadPollCycle cycle{{}, kAbsentSleep};
  for (unsigned i = 0; i < platform::kPadSlots; ++i) {
    ControllerPoll& controller = poller.controllers[i];
    const GamepadClock::time_point at = now();
    if (at < controller.next_poll) continue;
    const std::optional<platform::XInputPadState> state = pads.get_state(i);
    if (!state) {
      controller.connected_in_cycle = false;
      controller.pad = PadState{};
      controller.next_poll = at + kAbsentRetry;
      continue;
    }
    PadState& pad = controller.pad;
    const bool was = pad.connected;
    const std::uint32_t prev = was ? pad.buttons : 0;
    std::uint32_t buttons = state->buttons & kReportedButtonBits;
    buttons |= trigger_bit(state->left_trigger, prev, kLeftTriggerBit);
    buttons |= trigger_bit(state->right_trigger, prev, kRightTriggerBit);
    controller.connected_in_cycle = true;
    pad.connected = true;
    pad.buttons = buttons;
    const std::uint32_t sticks =
        stick_direction_flags(pad, state->thumb_lx, state->thumb_ly, state->thumb_rx, state->thumb_ry);
    const std::uint32_t fired = (was ? buttons & ~prev : 0) | sticks;
    if (fired == 0) continue;
    for (const GamepadButton& button : GAMEPAD_BUTTONS)
      if (fired & button.bit) cycle.presses.push_back(GamepadPress{i, button.name});
  }
  for (const ControllerPoll& controller : poller.controllers)
    if (controller.connected_in_cycle) cycle.sleep = kPresentPollSleep;
  return cycle;
}

}  // namespace nolu
