#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "lib/menus/native_menu_labels.h"

namespace nolu {

/// The values the menus show beside their texts.
struct MenuValues {
  bool pet_dock_visible = true;
  std::uint32_t pet_scale = 100;       // always a step of the scale submenu
  std::uint32_t window_opacity = 100;  // always a step of the opacity submenu
  bool window_passthrough = false;
  bool game_mode = false;

  bool operator==(const MenuValues&) const = default;
};

/// What the pages last sent with sync_native_menu; registered by set-up with
/// the default texts. Only the texts are under the mutex: each value is one
/// atomic word, so texts and values need not come from the same call.
struct NativeMenuState {
  std::mutex labels_mutex;
  NativeMenuLabels labels = default_native_menu_labels();
  std::atomic<bool> pet_dock_visible{true};
  std::atomic<std::uint32_t> pet_scale{100};
  std::atomic<std::uint32_t> window_opacity{100};
  std::atomic<bool> window_passthrough{false};
  std::atomic<bool> game_mode{false};
};

/// The texts, copied under their lock, and the five values loaded after it.
struct NativeMenuSnapshot {
  NativeMenuLabels labels;
  MenuValues values;
};
NativeMenuSnapshot read_native_menu_state(NativeMenuState& state);

}  // namespace nolu
