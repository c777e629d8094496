#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/pad_source.h"

// Every gamepad press as one event: a button going down, a trigger pulled
// past its threshold, a stick pushed out in one of four directions. Plain
// logic over a pad source and a clock; the thread that runs it is elsewhere.
namespace nolu {

using GamepadClock = std::chrono::steady_clock;

inline constexpr std::uint8_t kNoDirection = 4;  // 0 up, 1 right, 2 down, 3 left

struct StickState {
  bool initialized = false;  // read since the controller connected
  bool armed = false;        // seen at rest since then: a stick pushed at connection fires nothing
  std::uint8_t direction = kNoDirection;  // the direction last fired

  bool operator==(const StickState&) const = default;
};

struct PadState {
  bool connected = false;
  std::uint32_t buttons = 0;  // of the previous poll; read only while connected
  StickState left;
  StickState right;
};

/// A reportable button: its bit in the button set and its event name.
struct GamepadButton {
  std::uint32_t bit;
  std::string_view name;
};

/// The buttons in the order their events are emitted.
extern const std::array<GamepadButton, 24> GAMEPAD_BUTTONS;
/// The nominal angle of each direction in degrees (up 90, right 0, down -90, left 180).
extern const std::array<double, 4> STICK_DIRECTION_ANGLES;

/// The stick bits fired in this poll (none, one or two); updates both sticks.
std::uint32_t stick_direction_flags(PadState& pad, std::int16_t left_x, std::int16_t left_y,
                                    std::int16_t right_x, std::int16_t right_y);

/// One controller slot as the poller keeps it.
struct ControllerPoll {
  GamepadClock::time_point next_poll;
  bool connected_in_cycle = false;
  PadState pad;
};

struct GamepadPoller {
  std::array<ControllerPoll, platform::kPadSlots> controllers;
};

/// All four slots are due at `start`.
GamepadPoller start_gamepad_poller(GamepadClock::time_point start);

struct GamepadPress {
  unsigned device_id;
  std::string_view button;

  bool operator==(const GamepadPress&) const = default;
};

/// The cycle while a controller is present.
inline constexpr std::chrono::milliseconds kPresentPollSleep{8};

struct GamepadPollCycle {
  std::vector<GamepadPress> presses;  // in slot order, then table order
  std::chrono::milliseconds sleep;    // 8 ms while a controller is present, else 100 ms
};

/// Whether a cycle at `at` reads any slot: a controller is present, or an
/// empty slot's second has passed. Only then is the pad source refreshed.
bool gamepad_poll_due(const GamepadPoller& poller, GamepadClock::time_point at);

/// When the earliest empty slot is next due (a cycle with no controller can
/// sleep until then).
GamepadClock::time_point next_gamepad_poll(const GamepadPoller& poller);

/// One poll cycle: every slot whose time has come is read (an empty one
/// again after a second, a present one in every cycle).
GamepadPollCycle poll_gamepads(GamepadPoller& poller, platform::PadSource& pads,
                               const std::function<GamepadClock::time_point()>& now);

}  // namespace nolu
