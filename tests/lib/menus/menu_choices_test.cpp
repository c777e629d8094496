// What a chosen tray or dock entry does, with and without the forced update
// and the pet window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/menus/menu_choices.h"

namespace nolu {
namespace {

using nlohmann::json;
using Kind = MenuEffect::Kind;

MenuEffect emits(const std::string& event, json payload = nullptr) {
  return {Kind::emit_event, event, payload};
}
const MenuEffect kNothing{};
const MenuEffect kExit{Kind::exit_app, "", nullptr};

struct Case {
  std::string id;
  MenuEffect tray;  // unlocked, pet window present
  MenuEffect dock;
};

TEST(MenuChoices, each_entry_has_one_event_in_both_menus) {
  const std::vector<Case> cases = {
      {"open_bag", emits("dock-open-panel", "bag"), emits("dock-open-panel", "bag")},
      {"dock_bag", emits("dock-open-panel", "bag"), emits("dock-open-panel", "bag")},
      {"open_atlas", emits("dock-open-panel", "atlas"), emits("dock-open-panel", "atlas")},
      {"dock_exchange", emits("dock-open-panel", "exchange"), emits("dock-open-panel", "exchange")},
      {"open_room", emits("dock-open-panel", "room"), emits("dock-open-panel", "room")},
      {"dock_settings", emits("dock-open-panel", "setting"), emits("dock-open-panel", "setting")},
      {"pet_scale_75", emits("tray-set-pet-scale", 75), emits("tray-set-pet-scale", 75)},
      {"dock_pet_scale_200", emits("tray-set-pet-scale", 200), emits("tray-set-pet-scale", 200)},
      {"window_opacity_25", emits("tray-set-window-opacity", 25), emits("tray-set-window-opacity", 25)},
      {"dock_window_opacity_100", emits("tray-set-window-opacity", 100),
       emits("tray-set-window-opacity", 100)},
      {"quit", emits("tray-quit"), kNothing},
      {"dock_quit", kNothing, emits("tray-quit")},
      {"restart", emits("tray-restart"), kNothing},
      {"dock_restart", kNothing, emits("tray-restart")},
      {"game_mode", emits("tray-toggle-game-mode"), kNothing},
      {"dock_game_mode", kNothing, emits("tray-toggle-game-mode")},
      {"toggle_pet", emits("tray-toggle-pet-visibility"), kNothing},
      {"dock_toggle_pet", kNothing, emits("tray-toggle-pet-visibility")},
      {"window_passthrough", emits("tray-toggle-window-passthrough"), kNothing},
      {"dock_window_passthrough", kNothing, emits("tray-toggle-window-passthrough")},
      {"pet_scale_submenu", kNothing, kNothing},
      {"dock_window_opacity_submenu", kNothing, kNothing},
      {"dock_dock_quit", kNothing, kNothing},
      {"", kNothing, kNothing},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tray_menu_choice(c.id, false, true), c.tray) << "tray " << c.id;
    EXPECT_EQ(dock_menu_choice(c.id, false, true), c.dock) << "dock " << c.id;
  }
}

TEST(MenuChoices, while_an_update_is_forced_only_quit_acts) {
  for (const char* id : {"open_bag", "pet_scale_50", "window_opacity_25", "restart", "game_mode",
                         "toggle_pet", "window_passthrough", "dock_quit"}) {
    EXPECT_EQ(tray_menu_choice(id, true, true), kNothing) << id;
  }
  EXPECT_EQ(tray_menu_choice("quit", true, true), emits("tray-quit"));
  for (const char* id : {"dock_bag", "dock_pet_scale_50", "dock_restart", "dock_game_mode", "quit"})
    EXPECT_EQ(dock_menu_choice(id, true, true), kNothing) << id;
  EXPECT_EQ(dock_menu_choice("dock_quit", true, true), emits("tray-quit"));
}

TEST(MenuChoices, without_the_pet_window_the_tray_quit_ends_the_program_and_nothing_else_acts) {
  for (bool locked : {false, true}) {
    EXPECT_EQ(tray_menu_choice("quit", locked, false), kExit);
    EXPECT_EQ(tray_menu_choice("open_bag", locked, false), kNothing);
    EXPECT_EQ(tray_menu_choice("restart", locked, false), kNothing);
    EXPECT_EQ(dock_menu_choice("dock_quit", locked, false), kNothing);
    EXPECT_EQ(dock_menu_choice("dock_bag", locked, false), kNothing);
  }
}

}  // namespace
}  // namespace nolu
