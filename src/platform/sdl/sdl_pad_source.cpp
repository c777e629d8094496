#include "platform/sdl/sdl_pad_source.h"

#include <array>

#include <SDL2/SDL.h>

#include "platform/sdl/sdl_pad_mapping.h"
#include "platform/sdl/sdl_virtual_pad.h"

namespace nolu::platform {
namespace {

class SdlPadSource : public PadSource {
 public:
  ~SdlPadSource() override {
    virtual_pad_.reset();
    for (SDL_GameController*& controller : slots_) {
      if (controller) SDL_GameControllerClose(controller);
      controller = nullptr;
    }
    SDL_Quit();
  }

  void attach_virtual_pad(std::unique_ptr<VirtualPad> pad) { virtual_pad_ = std::move(pad); }

  void refresh() override {
    if (virtual_pad_) virtual_pad_->play();
    // Draining the queue also updates the controllers; unread events would pile up.
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_JOYDEVICEADDED:
        case SDL_JOYDEVICEREMOVED:
          rescan_ = true;
          break;
        default:
          break;
      }
    }
    if (rescan_) assign_slots();
    rescan_ = false;
  }

  std::optional<XInputPadState> get_state(unsigned slot) override {
    SDL_GameController* controller = slot < slots_.size() ? slots_[slot] : nullptr;
    if (!controller || !SDL_GameControllerGetAttached(controller)) return std::nullopt;
    XInputPadState state;
    for (int button = 0; button < SDL_CONTROLLER_BUTTON_MAX; ++button) {
      if (SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(button)))
        state.buttons |= xinput_button_bit(button);
    }
    state.left_trigger =
        xinput_trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
    state.right_trigger =
        xinput_trigger(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    state.thumb_lx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
    state.thumb_ly = xinput_y_axis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY));
    state.thumb_rx = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX);
    state.thumb_ry = xinput_y_axis(SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY));
    return state;
  }

 private:
  bool holds(SDL_JoystickID id) const {
    for (SDL_GameController* controller : slots_) {
      if (controller && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) == id) return true;
    }
    return false;
  }

  // Removed controllers free their slots; waiting ones take the lowest free slots in device order.
  void assign_slots() {
    for (SDL_GameController*& controller : slots_) {
      if (controller && !SDL_GameControllerGetAttached(controller)) {
        SDL_GameControllerClose(controller);
        controller = nullptr;
      }
    }
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
      if (!SDL_IsGameController(index) || holds(SDL_JoystickGetDeviceInstanceID(index))) continue;
      SDL_GameController** free_slot = nullptr;
      for (SDL_GameController*& controller : slots_) {
        if (!controller) {
          free_slot = &controller;
          break;
        }
      }
      if (!free_slot) return;
      *free_slot = SDL_GameControllerOpen(index);
    }
  }

  std::array<SDL_GameController*, kPadSlots> slots_{};
  std::unique_ptr<VirtualPad> virtual_pad_;
  bool rescan_ = true;
};

}  // namespace

Result<std::unique_ptr<PadSource>> open_sdl_pad_source(const std::string& virtual_pad_script) {
  // SIGINT and SIGTERM are the program's own quit; controllers count whatever window has the focus.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (SDL_Init(SDL_INIT_GAMECONTROLLER) != 0) {
    std::string error = SDL_GetError();
    SDL_Quit();
    return fail(error);
  }
  auto source = std::make_unique<SdlPadSource>();
  if (!virtual_pad_script.empty()) {
    auto pad = VirtualPad::attach(virtual_pad_script);
    if (!pad) return fail("virtual pad: " + pad.error());
    source->attach_virtual_pad(std::move(pad).value());
  }
  return std::unique_ptr<PadSource>(std::move(source));
}

}  // namespace nolu::platform
