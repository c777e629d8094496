#include "lib/menus/menu_choices.h"

#include <array>
#include <utility>

#include "lib/menus/menu_model.h"

namespace nolu {

namespace {

MenuEffect emit(std::string event, nlohmann::json payload = nullptr) {
  return {MenuEffect::Kind::emit_event, std::move(event), std::move(payload)};
}

// Tab, scale and opacity entries share one vocabulary in both menus.
std::optional<MenuEffect> shared_choice(std::string_view id) {
  if (auto tab = parse_menu_tab(id)) return emit("dock-open-panel", *tab);
  if (auto scale = parse_pet_scale_id(id)) return emit("tray-set-pet-scale", *scale);
  if (auto opacity = parse_window_opacity_id(id)) return emit("tray-set-window-opacity", *opacity);
  return std::nullopt;
}

// The plain entries by the name they carry after the menu's prefix.
std::optional<MenuEffect> plain_choice(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 5> kEvents = {{
      {"quit", "tray-quit"},
      {"restart", "tray-restart"},
      {"game_mode", "tray-toggle-game-mode"},
      {"toggle_pet", "tray-toggle-pet-visibility"},
      {"window_passthrough", "tray-toggle-window-passthrough"},
  }};
  for (const auto& [entry, event] : kEvents) {
    if (name == entry) return emit(std::string(event));
  }
  return std::nullopt;
}

MenuEffect quit_from_tray(bool main_exists) {
  if (main_exists) return emit("tray-quit");
  return {MenuEffect::Kind::exit_app, {}, nullptr};
}

}  // namespace

MenuEffect tray_menu_choice(std::string_view id, bool locked, bool main_exists) {
  if (id == "quit") return quit_from_tray(main_exists);
  if (locked || !main_exists) return {};
  if (auto shared = shared_choice(id)) return *shared;
  // A dock id that reaches the tray listener is no tray entry.
  if (id.starts_with(kDockIdPrefix)) return {};
  return plain_choice(id).value_or(MenuEffect{});
}

MenuEffect dock_menu_choice(std::string_view id, bool locked, bool main_exists) {
  if (!main_exists) return {};
  if (locked) return id == "dock_quit" ? emit("tray-quit") : MenuEffect{};
  if (auto shared = shared_choice(id)) return *shared;
  if (!id.starts_with(kDockIdPrefix)) return {};
  id.remove_prefix(kDockIdPrefix.size());
  return plain_choice(id).value_or(MenuEffect{});
}

}  // namespace nolu
