#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "framework/menu_spec.h"
#include "lib/menus/native_menu_labels.h"
#include "lib/menus/native_menu_state.h"

// The tray menu and the pet's context ("dock") menu as data. Both hold the
// same entries under different ids (the dock's carry the prefix "dock_");
// every change rebuilds them whole from the texts and values.
namespace nolu {

inline constexpr std::string_view kDockIdPrefix = "dock_";
/// Choosable items of a full dock menu, submenus counted in place.
inline constexpr std::size_t kDockMenuCommandCount = 20;

/// The steps of the two submenus, ascending.
inline constexpr std::uint32_t kPetScaleSteps[] = {50, 75, 100, 125, 150, 200};
inline constexpr std::uint32_t kWindowOpacitySteps[] = {25, 50, 75, 100};

/// The nearest step; below the first the first, above the last the last; a
/// tie goes to the smaller step (175 gives 150).
std::uint32_t snap_pet_scale(std::uint32_t value);
std::uint32_t snap_window_opacity(std::uint32_t value);

/// Six check items "<prefix>pet_scale_<n>" with the text "<n>%", the snapped value checked.
framework::MenuItem build_pet_scale_submenu(const NativeMenuLabels& labels, std::uint32_t pet_scale,
                                            std::string_view prefix);
framework::MenuItem build_window_opacity_submenu(const NativeMenuLabels& labels, std::uint32_t window_opacity,
                                                 std::string_view prefix);

framework::MenuSpec build_tray_menu(const NativeMenuLabels& labels, const MenuValues& values);
framework::MenuSpec build_dock_menu(const NativeMenuLabels& labels, const MenuValues& values);
/// While an update is forced each menu holds its quit item alone.
framework::MenuSpec build_reduced_tray_menu(const NativeMenuLabels& labels);
framework::MenuSpec build_reduced_dock_menu(const NativeMenuLabels& labels);

/// The dock menu's id of a choosable position (0 to 19); empty beyond.
std::string_view dock_menu_id_at(std::size_t index);

// Id parsers: exact texts; each takes the tray form and the dock form.
std::optional<std::string> parse_menu_tab(std::string_view id);
std::optional<std::uint32_t> parse_pet_scale_id(std::string_view id);
std::optional<std::uint32_t> parse_window_opacity_id(std::string_view id);

}  // namespace nolu
