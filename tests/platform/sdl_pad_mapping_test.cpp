// SDL's controller values in XInput's terms.
#include "platform/sdl/sdl_pad_mapping.h"

#include <gtest/gtest.h>

#include <SDL2/SDL_gamecontroller.h>

namespace nolu::platform {
namespace {

TEST(SdlPadMapping, buttons_take_their_xinput_bits_and_the_extra_ones_none) {
  const std::pair<int, std::uint16_t> cases[] = {
      {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
      {SDL_CONTROLLER_BUTTON_START, 0x0010},
      {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},
      {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
      {SDL_CONTROLLER_BUTTON_A, 0x1000},
      {SDL_CONTROLLER_BUTTON_B, 0x2000},
      {SDL_CONTROLLER_BUTTON_X, 0x4000},
      {SDL_CONTROLLER_BUTTON_Y, 0x8000},
      {SDL_CONTROLLER_BUTTON_GUIDE, 0},
      {SDL_CONTROLLER_BUTTON_MISC1, 0},
      {SDL_CONTROLLER_BUTTON_PADDLE1, 0},
      {SDL_CONTROLLER_BUTTON_PADDLE4, 0},
      {SDL_CONTROLLER_BUTTON_TOUCHPAD, 0},
      {SDL_CONTROLLER_BUTTON_INVALID, 0},
  };
  for (const auto& [button, bit] : cases) EXPECT_EQ(xinput_button_bit(button), bit) << button;
}

TEST(SdlPadMapping, y_axes_turn_over_and_the_lowest_value_becomes_the_highest) {
  EXPECT_EQ(xinput_y_axis(-32768), 32767);
  EXPECT_EQ(xinput_y_axis(32767), -32767);
  EXPECT_EQ(xinput_y_axis(-1), 1);
  EXPECT_EQ(xinput_y_axis(0), 0);
}

TEST(SdlPadMapping, triggers_become_bytes_39_and_40_at_the_press_threshold) {
  EXPECT_EQ(xinput_trigger(0), 0);
  EXPECT_EQ(xinput_trigger(5119), 39);  // not yet pressed
  EXPECT_EQ(xinput_trigger(5120), 40);  // pressed
  EXPECT_EQ(xinput_trigger(32767), 255);
  EXPECT_EQ(xinput_trigger(-1), 0);
}

}  // namespace
}  // namespace nolu::platform
