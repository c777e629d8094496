// Game controllers through SDL with virtual controllers: slots, mapping and
// the virtual pad's script. SDL runs on the test's thread, as on the
// gamepad thread; no display is needed.
#include "platform/sdl/sdl_pad_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <SDL2/SDL.h>

namespace nolu::platform {
namespace {

namespace fs = std::filesystem;

// Attaches a virtual joystick; a game controller unless `plain`.
SDL_Joystick* attach(bool plain = false) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = plain ? SDL_JOYSTICK_TYPE_UNKNOWN : SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = plain ? 2 : SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = plain ? 3 : SDL_CONTROLLER_BUTTON_MAX;
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  return index < 0 ? nullptr : SDL_JoystickOpen(index);
}

void detach(SDL_Joystick* joystick) {
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  SDL_JoystickClose(joystick);
  for (int index = 0; index < SDL_NumJoysticks(); ++index)
    if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
}

// Each pad holds one d-pad direction, so that a slot tells which pad it holds.
std::uint16_t marker(SDL_Joystick* joystick, int which) {
  static const SDL_GameControllerButton kButtons[] = {
      SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
      SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_START};
  SDL_JoystickSetVirtualButton(joystick, kButtons[which], SDL_PRESSED);
  return std::uint16_t(1u << which);
}

std::uint16_t buttons_in(PadSource& pads, unsigned slot) {
  auto state = pads.get_state(slot);
  return state ? state->buttons : 0xFFFF;
}

TEST(SdlPadSource, controllers_keep_their_slots_and_a_fifth_waits_for_a_free_one) {
  auto opened = open_sdl_pad_source();
  ASSERT_TRUE(opened) << opened.error();
  PadSource& pads = *opened.value();
  std::vector<SDL_Joystick*> joysticks;
  std::vector<std::uint16_t> markers;
  for (int i = 0; i < 5; ++i) {
    joysticks.push_back(attach());
    ASSERT_NE(joysticks.back(), nullptr) << SDL_GetError();
    markers.push_back(marker(joysticks.back(), i));
  }
  SDL_Joystick* plain = attach(true);
  pads.refresh();
  for (unsigned slot = 0; slot < 4; ++slot) EXPECT_EQ(buttons_in(pads, slot), markers[slot]) << slot;

  detach(joysticks[1]);
  pads.refresh();
  EXPECT_EQ(buttons_in(pads, 0), markers[0]);
  EXPECT_EQ(buttons_in(pads, 1), markers[4]) << "the waiting pad takes the freed slot";
  EXPECT_EQ(buttons_in(pads, 2), markers[2]);

  detach(joysticks[0]);
  pads.refresh();
  EXPECT_FALSE(pads.get_state(0)) << "nothing is waiting: the slot stays empty, the plain joystick is no pad";
  EXPECT_EQ(buttons_in(pads, 3), markers[3]);
  SDL_JoystickClose(plain);
  for (SDL_Joystick* joystick : {joysticks[2], joysticks[3], joysticks[4]}) SDL_JoystickClose(joystick);
}

class VirtualPadScript : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nolu-virtual-pad-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    script = folder / "pad";
    std::ofstream(script).flush();
  }
  void TearDown() override { fs::remove_all(folder); }
  void append(const std::string& lines) { std::ofstream(script, std::ios::app) << lines << std::flush; }

  fs::path folder;
  fs::path script;
};

TEST_F(VirtualPadScript, plays_each_line_once_in_xinput_terms) {
  auto opened = open_sdl_pad_source(script.string());
  ASSERT_TRUE(opened) << opened.error();
  PadSource& pads = *opened.value();
  pads.refresh();
  EXPECT_EQ(pads.get_state(0), XInputPadState{}) << "plugged in at rest, triggers released";

  append("button a 1\nbutton guide 1\naxis lefty -32768\naxis rightx 32767\naxis lefttrigger 32767\n");
  append("button nosuch 1\nnonsense\naxis lefty");  // the last line is not complete yet
  pads.refresh();
  XInputPadState state = pads.get_state(0).value();
  EXPECT_EQ(state.buttons, 0x1000) << "guide has no XInput bit";
  EXPECT_EQ(state.thumb_ly, 32767) << "y pointing up";
  EXPECT_EQ(state.thumb_rx, 32767);
  EXPECT_EQ(state.left_trigger, 255);
  EXPECT_EQ(state.right_trigger, 0);

  append(" 0\nbutton a 0\n");
  pads.refresh();
  state = pads.get_state(0).value();
  EXPECT_EQ(state.buttons, 0);
  EXPECT_EQ(state.thumb_ly, 0);
}

TEST_F(VirtualPadScript, a_press_and_release_written_together_are_seen_in_turn) {
  auto opened = open_sdl_pad_source(script.string());
  ASSERT_TRUE(opened) << opened.error();
  PadSource& pads = *opened.value();
  pads.refresh();
  append("button a 1\nbutton b 1\nbutton a 0\nbutton a 1\nbutton b 0\n");
  const std::vector<std::uint16_t> seen_in_turn{0x3000, 0x2000, 0x1000, 0x1000};
  for (std::uint16_t buttons : seen_in_turn) {
    pads.refresh();
    EXPECT_EQ(pads.get_state(0).value().buttons, buttons);
  }
}

TEST_F(VirtualPadScript, a_missing_script_fails_the_start_with_its_reason) {
  auto opened = open_sdl_pad_source((folder / "absent").string());
  ASSERT_FALSE(opened);
  EXPECT_NE(opened.error().find("No such file"), std::string::npos) << opened.error();
}

}  // namespace
}  // namespace nolu::platform
