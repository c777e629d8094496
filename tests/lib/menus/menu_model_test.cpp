// The tray and dock menus as data: entries, ids, check marks, texts, the
// reduced menus, snapping and the id parsers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/menus/menu_model.h"

namespace nolu {
namespace {

using framework::MenuItem;
using framework::MenuSpec;
using Kind = MenuItem::Kind;

// Every text differs, so a text shows which label an entry took.
NativeMenuLabels distinct_labels() {
  return {"bag",  "atlas",       "exchange", "room",    "hide",    "show", "tray-settings", "dock-settings",
          "size", "passthrough", "game",     "opacity", "restart", "quit", "tooltip"};
}

// One line per entry: kind, id, text, check mark; submenu items indented.
void describe(const MenuSpec& menu, std::vector<std::string>& out, const std::string& indent = "") {
  for (const MenuItem& item : menu) {
    switch (item.kind) {
      case Kind::Separator:
        out.push_back(indent + "---");
        break;
      case Kind::Plain:
        out.push_back(indent + item.id + " \"" + item.text + "\"");
        break;
      case Kind::Check:
        out.push_back(indent + item.id + " \"" + item.text + "\"" + (item.checked ? " [x]" : " [ ]"));
        break;
      case Kind::Submenu:
        out.push_back(indent + item.id + " \"" + item.text + "\" >");
        describe(item.items, out, indent + "  ");
        break;
    }
    EXPECT_TRUE(item.enabled) << item.id;
  }
}

std::vector<std::string> lines(const MenuSpec& menu) {
  std::vector<std::string> out;
  describe(menu, out);
  return out;
}

TEST(MenuModel, tray_menu_holds_the_fourteen_entries_in_order) {
  MenuValues values{.pet_dock_visible = true,
                    .pet_scale = 125,
                    .window_opacity = 50,
                    .window_passthrough = true,
                    .game_mode = false};
  const std::vector<std::string> expected = {
      "open_bag \"bag\"",
      "open_atlas \"atlas\"",
      "open_exchange \"exchange\"",
      "open_room \"room\"",
      "---",
      "open_settings \"tray-settings\"",
      "window_passthrough \"passthrough\" [x]",
      "game_mode \"game\" [ ]",
      "window_opacity_submenu \"opacity\" >",
      "  window_opacity_25 \"25%\" [ ]",
      "  window_opacity_50 \"50%\" [x]",
      "  window_opacity_75 \"75%\" [ ]",
      "  window_opacity_100 \"100%\" [ ]",
      "pet_scale_submenu \"size\" >",
      "  pet_scale_50 \"50%\" [ ]",
      "  pet_scale_75 \"75%\" [ ]",
      "  pet_scale_100 \"100%\" [ ]",
      "  pet_scale_125 \"125%\" [x]",
      "  pet_scale_150 \"150%\" [ ]",
      "  pet_scale_200 \"200%\" [ ]",
      "toggle_pet \"hide\"",
      "---",
      "restart \"restart\"",
      "quit \"quit\"",
  };
  const MenuSpec tray = build_tray_menu(distinct_labels(), values);
  EXPECT_EQ(tray.size(), 14u);
  EXPECT_EQ(lines(tray), expected);
}

TEST(MenuModel, dock_menu_carries_the_prefix_and_its_own_settings_text) {
  MenuValues values{.pet_dock_visible = false,
                    .pet_scale = 100,
                    .window_opacity = 100,
                    .window_passthrough = false,
                    .game_mode = true};
  const std::vector<std::string> expected = {
      "dock_bag \"bag\"",
      "dock_atlas \"atlas\"",
      "dock_exchange \"exchange\"",
      "dock_room \"room\"",
      "---",
      "dock_settings \"dock-settings\"",
      "dock_window_passthrough \"passthrough\" [ ]",
      "dock_game_mode \"game\" [x]",
      "dock_window_opacity_submenu \"opacity\" >",
      "  dock_window_opacity_25 \"25%\" [ ]",
      "  dock_window_opacity_50 \"50%\" [ ]",
      "  dock_window_opacity_75 \"75%\" [ ]",
      "  dock_window_opacity_100 \"100%\" [x]",
      "dock_pet_scale_submenu \"size\" >",
      "  dock_pet_scale_50 \"50%\" [ ]",
      "  dock_pet_scale_75 \"75%\" [ ]",
      "  dock_pet_scale_100 \"100%\" [x]",
      "  dock_pet_scale_125 \"125%\" [ ]",
      "  dock_pet_scale_150 \"150%\" [ ]",
      "  dock_pet_scale_200 \"200%\" [ ]",
      "dock_toggle_pet \"show\"",
      "---",
      "dock_restart \"restart\"",
      "dock_quit \"quit\"",
  };
  EXPECT_EQ(lines(build_dock_menu(distinct_labels(), values)), expected);
}

TEST(MenuModel, the_dock_command_table_matches_the_built_menu_position_by_position) {
  const auto ids = framework::menu_command_ids(build_dock_menu(distinct_labels(), MenuValues{}));
  ASSERT_EQ(ids.size(), kDockMenuCommandCount);
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(dock_menu_id_at(i), ids[i]) << i;
  EXPECT_EQ(dock_menu_id_at(20), "");
}

TEST(MenuModel, locked_menus_hold_quit_alone) {
  EXPECT_EQ(lines(build_reduced_tray_menu(distinct_labels())), std::vector<std::string>{"quit \"quit\""});
  EXPECT_EQ(lines(build_reduced_dock_menu(distinct_labels())),
            std::vector<std::string>{"dock_quit \"quit\""});
}

TEST(MenuModel, submenus_check_the_snapped_value) {
  struct Case {
    std::uint32_t value;
    std::string checked;
  };
  for (const Case& c : std::vector<Case>{{0, "pet_scale_50"},
                                         {49, "pet_scale_50"},
                                         {62, "pet_scale_50"},
                                         {63, "pet_scale_75"},
                                         {87, "pet_scale_75"},
                                         {88, "pet_scale_100"},
                                         {112, "pet_scale_100"},
                                         {113, "pet_scale_125"},
                                         {137, "pet_scale_125"},
                                         {138, "pet_scale_150"},
                                         {175, "pet_scale_150"},
                                         {176, "pet_scale_200"},
                                         {201, "pet_scale_200"},
                                         {4294967295u, "pet_scale_200"}}) {
    const MenuItem sub = build_pet_scale_submenu(distinct_labels(), c.value, "");
    std::vector<std::string> checked;
    for (const MenuItem& item : sub.items)
      if (item.checked) checked.push_back(item.id);
    EXPECT_EQ(checked, std::vector<std::string>{c.checked}) << c.value;
  }
  for (const Case& c : std::vector<Case>{{0, "dock_window_opacity_25"},
                                         {37, "dock_window_opacity_25"},
                                         {38, "dock_window_opacity_50"},
                                         {62, "dock_window_opacity_50"},
                                         {63, "dock_window_opacity_75"},
                                         {87, "dock_window_opacity_75"},
                                         {88, "dock_window_opacity_100"},
                                         {150, "dock_window_opacity_100"}}) {
    const MenuItem sub = build_window_opacity_submenu(distinct_labels(), c.value, "dock_");
    std::vector<std::string> checked;
    for (const MenuItem& item : sub.items)
      if (item.checked) checked.push_back(item.id);
    EXPECT_EQ(checked, std::vector<std::string>{c.checked}) << c.value;
  }
}

TEST(MenuModel, snapping_takes_the_nearest_step_and_the_smaller_on_a_tie) {
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> scale = {
      {110, 100}, {175, 150}, {176, 200}, {0, 50}, {4294967295u, 200}, {150, 150}, {62, 50}, {63, 75}};
  for (auto [value, step] : scale) EXPECT_EQ(snap_pet_scale(value), step) << value;
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> opacity = {
      {0, 25}, {37, 25}, {38, 50}, {62, 50}, {63, 75}, {150, 100}, {4294967295u, 100}};
  for (auto [value, step] : opacity) EXPECT_EQ(snap_window_opacity(value), step) << value;
}

TEST(MenuModel, parsers_take_both_forms_and_nothing_else) {
  EXPECT_EQ(parse_pet_scale_id("pet_scale_50"), 50u);
  EXPECT_EQ(parse_pet_scale_id("dock_pet_scale_50"), 50u);
  EXPECT_EQ(parse_pet_scale_id("dock_pet_scale_200"), 200u);
  for (const char* id : {"pet_scale_60", "dock_dock_pet_scale_50", "pet_scale_050", "pet_scale_", "x"})
    EXPECT_FALSE(parse_pet_scale_id(id)) << id;
  EXPECT_EQ(parse_window_opacity_id("window_opacity_25"), 25u);
  EXPECT_EQ(parse_window_opacity_id("dock_window_opacity_100"), 100u);
  for (const char* id : {"window_opacity_30", "dock_dock_window_opacity_25", "pet_scale_50"})
    EXPECT_FALSE(parse_window_opacity_id(id)) << id;
  EXPECT_EQ(parse_menu_tab("open_settings"), "setting");
  EXPECT_EQ(parse_menu_tab("dock_settings"), "setting");
  EXPECT_EQ(parse_menu_tab("open_bag"), "bag");
  EXPECT_EQ(parse_menu_tab("dock_room"), "room");
  EXPECT_EQ(parse_menu_tab("dock_exchange"), "exchange");
  EXPECT_EQ(parse_menu_tab("open_atlas"), "atlas");
  for (const char* id : {"settings", "bag", "open_setting", "dock_open_bag", "tray_bag"})
    EXPECT_FALSE(parse_menu_tab(id)) << id;
}

}  // namespace
}  // namespace nolu
