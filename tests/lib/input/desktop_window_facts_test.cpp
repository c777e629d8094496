#include "lib/input/desktop_window_facts.h"

#include <gtest/gtest.h>

#include <vector>

namespace nolu {
namespace {

using platform::DesktopWindow;

constexpr std::uint64_t kPet = 0x500;
constexpr std::uint64_t kPanel = 0x600;

DesktopWindow window(std::uint64_t id, std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom) {
  DesktopWindow w;
  w.id = id;
  w.left = left;
  w.top = top;
  w.right = right;
  w.bottom = bottom;
  w.viewable = true;
  return w;
}

DesktopWindow pet() {
  DesktopWindow w = window(kPet, 0, 0, 1920, 1080);
  w.all_workspaces = true;
  return w;
}

DesktopWindow menu(std::uint64_t id, std::int32_t left, std::int32_t top) {
  DesktopWindow w = window(id, left, top, left + 180, top + 240);
  w.override_redirect = true;
  w.menu = true;
  return w;
}

TEST(DesktopWindowFacts, the_shown_panel_and_every_programs_shown_menus) {
  DesktopWindow tooltip = window(0x900, 10, 10, 60, 30);
  tooltip.override_redirect = true;
  DesktopWindow closed_menu = menu(0x901, 0, 0);
  closed_menu.viewable = false;
  const DesktopWindowFacts facts =
      desktop_window_facts({window(0x100, 5, 5, 400, 300), pet(), window(kPanel, 410, 160, 1510, 920),
                            tooltip, menu(0x902, 700, 500), closed_menu, menu(0x903, 880, 520)},
                           kPet, kPanel);
  EXPECT_EQ(facts.panel, (ScreenRect{410, 160, 1510, 920}));
  EXPECT_EQ(facts.popup_menus, (std::vector<ScreenRect>{{700, 500, 880, 740}, {880, 520, 1060, 760}}));
  EXPECT_FALSE(facts.pet_off_all_workspaces);
}

TEST(DesktopWindowFacts, no_panel_while_it_is_hidden_or_missing) {
  DesktopWindow hidden = window(kPanel, 410, 160, 1510, 920);
  hidden.viewable = false;
  EXPECT_EQ(desktop_window_facts({pet(), hidden}, kPet, kPanel).panel, std::nullopt);
  EXPECT_EQ(desktop_window_facts({pet()}, kPet, kPanel).panel, std::nullopt);
  // An override-redirect window of the same id is not the managed panel; no panel window, no panel.
  DesktopWindow other = menu(kPanel, 410, 160);
  EXPECT_EQ(desktop_window_facts({pet(), other}, kPet, kPanel).panel, std::nullopt);
  EXPECT_EQ(desktop_window_facts({pet(), window(0, 1, 1, 9, 9)}, kPet, 0).panel, std::nullopt);
}

TEST(DesktopWindowFacts, a_pet_moved_to_one_workspace_is_noticed) {
  DesktopWindow moved = pet();
  moved.all_workspaces = false;
  EXPECT_TRUE(desktop_window_facts({moved}, kPet, kPanel).pet_off_all_workspaces);
  moved.viewable = false;  // shown on another workspace than the current one
  EXPECT_TRUE(desktop_window_facts({moved}, kPet, kPanel).pet_off_all_workspaces);
  EXPECT_FALSE(desktop_window_facts({}, kPet, kPanel).pet_off_all_workspaces)
      << "a pet not listed is left alone";
}

}  // namespace
}  // namespace nolu
