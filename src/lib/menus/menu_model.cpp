#include "lib/menus/menu_model.h"

#include <array>
#include <span>

namespace nolu {

namespace {

using framework::MenuItem;
using framework::MenuSpec;

std::uint32_t snap(std::uint32_t value, std::span<const std::uint32_t> steps) {
  std::uint32_t best = steps.front();
  for (std::uint32_t step : steps) {
    auto distance = [value](std::uint32_t s) { return value > s ? value - s : s - value; };
    // Steps ascend, so a later step replaces the best only when strictly nearer: ties keep the smaller.
    if (distance(step) < distance(best)) best = step;
  }
  return best;
}

MenuItem step_submenu(std::span<const std::uint32_t> steps, std::uint32_t checked, std::string prefix,
                      std::string_view name, const std::string& title) {
  std::vector<MenuItem> items;
  items.reserve(steps.size());
  for (std::uint32_t step : steps) {
    const std::string n = std::to_string(step);
    items.push_back(MenuItem::check(prefix + std::string(name) + "_" + n, n + "%", step == checked));
  }
  return MenuItem::submenu(prefix + std::string(name) + "_submenu", title, std::move(items));
}

MenuSpec full_menu(const NativeMenuLabels& labels, const MenuValues& values, std::string_view dock_prefix) {
  const bool dock = !dock_prefix.empty();
  // The tray's tab entries are "open_*"; the dock's drop the "open_" for its prefix.
  auto tab = [&](const char* name) {
    return dock ? std::string(dock_prefix) + name : "open_" + std::string(name);
  };
  auto id = [&](const char* name) { return std::string(dock_prefix) + name; };
  return {
      MenuItem::plain(tab("bag"), labels.open_bag),
      MenuItem::plain(tab("atlas"), labels.open_atlas),
      MenuItem::plain(tab("exchange"), labels.open_exchange),
      MenuItem::plain(tab("room"), labels.open_room),
      MenuItem::separator(),
      MenuItem::plain(tab("settings"), dock ? labels.dock_settings : labels.tray_open_settings),
      MenuItem::check(id("window_passthrough"), labels.window_passthrough, values.window_passthrough),
      MenuItem::check(id("game_mode"), labels.game_mode, values.game_mode),
      build_window_opacity_submenu(labels, values.window_opacity, dock_prefix),
      build_pet_scale_submenu(labels, values.pet_scale, dock_prefix),
      MenuItem::plain(id("toggle_pet"), values.pet_dock_visible ? labels.hide_pet : labels.show_pet),
      MenuItem::separator(),
      MenuItem::plain(id("restart"), labels.restart),
      MenuItem::plain(id("quit"), labels.quit),
  };
}

std::string_view without_dock_prefix(std::string_view id) {
  if (id.starts_with(kDockIdPrefix)) id.remove_prefix(kDockIdPrefix.size());
  return id;
}

std::optional<std::uint32_t> step_of(std::string_view id, std::string_view name,
                                     std::span<const std::uint32_t> steps) {
  id = without_dock_prefix(id);
  for (std::uint32_t step : steps) {
    if (id == std::string(name) + "_" + std::to_string(step)) return step;
  }
  return std::nullopt;
}

constexpr std::array<std::string_view, kDockMenuCommandCount> kDockCommandIds = {
    "dock_bag",
    "dock_atlas",
    "dock_exchange",
    "dock_room",
    "dock_settings",
    "dock_window_passthrough",
    "dock_game_mode",
    "dock_window_opacity_25",
    "dock_window_opacity_50",
    "dock_window_opacity_75",
    "dock_window_opacity_100",
    "dock_pet_scale_50",
    "dock_pet_scale_75",
    "dock_pet_scale_100",
    "dock_pet_scale_125",
    "dock_pet_scale_150",
    "dock_pet_scale_200",
    "dock_toggle_pet",
    "dock_restart",
    "dock_quit",
};

}  // namespace

std::uint32_t snap_pet_scale(std::uint32_t value) { return snap(value, kPetScaleSteps); }
std::uint32_t snap_window_opacity(std::uint32_t value) { return snap(value, kWindowOpacitySteps); }

MenuItem build_pet_scale_submenu(const NativeMenuLabels& labels, std::uint32_t pet_scale,
                                 std::string_view prefix) {
  return step_submenu(kPetScaleSteps, snap_pet_scale(pet_scale), std::string(prefix), "pet_scale",
                      labels.window_size);
}

MenuItem build_window_opacity_submenu(const NativeMenuLabels& labels, std::uint32_t window_opacity,
                                      std::string_view prefix) {
  return step_submenu(kWindowOpacitySteps, snap_window_opacity(window_opacity), std::string(prefix),
                      "window_opacity", labels.window_opacity);
}

MenuSpec build_tray_menu(const NativeMenuLabels& labels, const MenuValues& values) {
  return full_menu(labels, values, "");
}

MenuSpec build_dock_menu(const NativeMenuLabels& labels, const MenuValues& values) {
  return full_menu(labels, values, kDockIdPrefix);
}

MenuSpec build_reduced_tray_menu(const NativeMenuLabels& labels) {
  return {MenuItem::plain("quit", labels.quit)};
}

MenuSpec build_reduced_dock_menu(const NativeMenuLabels& labels) {
  return {MenuItem::plain("dock_quit", labels.quit)};
}

std::string_view dock_menu_id_at(std::size_t index) {
  return index < kDockCommandIds.size() ? kDockCommandIds[index] : std::string_view();
}

std::optional<std::string> parse_menu_tab(std::string_view id) {
  static constexpr std::array<std::array<std::string_view, 3>, 5> kTabs = {{
      {"open_bag", "dock_bag", "bag"},
      {"open_atlas", "dock_atlas", "atlas"},
      {"open_room", "dock_room", "room"},
      {"open_exchange", "dock_exchange", "exchange"},
      {"open_settings", "dock_settings", "setting"},
  }};
  for (const auto& [tray, dock, tab] : kTabs) {
    if (id == tray || id == dock) return std::string(tab);
  }
  return std::nullopt;
}

std::optional<std::uint32_t> parse_pet_scale_id(std::string_view id) {
  return step_of(id, "pet_scale", kPetScaleSteps);
}

std::optional<std::uint32_t> parse_window_opacity_id(std::string_view id) {
  return step_of(id, "window_opacity", kWindowOpacitySteps);
}

}  // namespace nolu
