#include "platform/sdl/sdl_pad_mapping.h"

#include <SDL2/SDL_gamecontroller.h>

namespace nolu::platform {

std::uint16_t xinput_button_bit(int sdl_button) {
  switch (sdl_button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return 0x0001;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return 0x0002;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return 0x0004;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return 0x0008;
    case SDL_CONTROLLER_BUTTON_START:
      return 0x0010;
    case SDL_CONTROLLER_BUTTON_BACK:
      return 0x0020;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return 0x0040;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return 0x0080;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return 0x0100;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return 0x0200;
    case SDL_CONTROLLER_BUTTON_A:
      return 0x1000;
    case SDL_CONTROLLER_BUTTON_B:
      return 0x2000;
    case SDL_CONTROLLER_BUTTON_X:
      return 0x4000;
    case SDL_CONTROLLER_BUTTON_Y:
      return 0x8000;
    default:
      return 0;
  }
}

std::int16_t xinput_y_axis(std::int16_t sdl_value) {
  if (sdl_value == -32768) return 32767;
  return static_cast<std::int16_t>(-sdl_value);
}

std::uint8_t xinput_trigger(std::int16_t sdl_value) {
  if (sdl_value < 0) return 0;
  return static_cast<std::uint8_t>(sdl_value >> 7);
}

}  // namespace nolu::platform
