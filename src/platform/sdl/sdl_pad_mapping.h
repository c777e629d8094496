#pragma once

#include <cstdint>

// SDL game-controller values in XInput's terms, without SDL running.
namespace nolu::platform {

/// The XInput bit of an SDL game-controller button; 0 for the buttons XInput
/// lacks (guide, misc, paddles, touchpad).
std::uint16_t xinput_button_bit(int sdl_button);
/// SDL's y axes point down, XInput's up; -32768 has no positive twin and becomes 32767.
std::int16_t xinput_y_axis(std::int16_t sdl_value);
/// SDL's triggers run 0 to 32767, XInput's 0 to 255.
std::uint8_t xinput_trigger(std::int16_t sdl_value);

}  // namespace nolu::platform
