#include "platform/sdl/sdl_virtual_pad.h"

#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include <SDL2/SDL.h>

namespace nolu::platform {

Result<std::unique_ptr<VirtualPad>> VirtualPad::attach(const std::string& script) {
  const int fd = ::open(script.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return fail(script + ": " + std::strerror(errno));
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Nolu Moxle virtual pad";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  SDL_Joystick* joystick = index < 0 ? nullptr : SDL_JoystickOpen(index);
  if (!joystick) {
    ::close(fd);
    return fail(std::string("virtual controller: ") + SDL_GetError());
  }
  // A trigger's raw axis spans both signs, so at 0 it would read half pulled.
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, -32768);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -32768);
  return std::unique_ptr<VirtualPad>(new VirtualPad(fd, joystick));
}

VirtualPad::~VirtualPad() {
  SDL_JoystickClose(joystick_);
  ::close(fd_);
}

void VirtualPad::play() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;
    partial_.append(buffer, static_cast<std::size_t>(n));
  }
  // A control set twice waits for the next call, so that every state written is polled once:
  // a press and its release in one batch would otherwise never be seen.
  std::set<std::string> touched;
  std::size_t end;
  while ((end = partial_.find('\n')) != std::string::npos) {
    if (!apply(partial_.substr(0, end), touched)) break;
    partial_.erase(0, end + 1);
  }
}

bool VirtualPad::apply(const std::string& line, std::set<std::string>& touched) {
  std::istringstream words(line);
  std::string kind, name;
  long value = 0;
  if (!(words >> kind >> name >> value)) return true;
  if (!touched.insert(kind + " " + name).second) return false;
  if (kind == "button") {
    const SDL_GameControllerButton button = SDL_GameControllerGetButtonFromString(name.c_str());
    if (button != SDL_CONTROLLER_BUTTON_INVALID)
      SDL_JoystickSetVirtualButton(joystick_, button, value != 0 ? SDL_PRESSED : SDL_RELEASED);
  } else if (kind == "axis" && value >= -32768 && value <= 32767) {
    const SDL_GameControllerAxis axis = SDL_GameControllerGetAxisFromString(name.c_str());
    if (axis != SDL_CONTROLLER_AXIS_INVALID)
      SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value));
  }
  return true;
}

}  // namespace nolu::platform
