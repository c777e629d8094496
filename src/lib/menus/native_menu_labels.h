#pragma once

#include <string>

#include "base/strict_json.h"

namespace nolu {

/// The texts of the tray and dock menus and of the tray tooltip, in the order
/// of their array form. Stored and shown unchanged; any text, the empty one
/// included, is accepted.
struct NativeMenuLabels {
  std::string open_bag;
  std::string open_atlas;
  std::string open_exchange;
  std::string open_room;
  std::string hide_pet;  // the pet toggle while the pet is shown
  std::string show_pet;  // the pet toggle while the pet is hidden
  std::string tray_open_settings;
  std::string dock_settings;
  std::string window_size;  // title of the pet-scale submenu
  std::string window_passthrough;
  std::string game_mode;
  std::string window_opacity;  // title of the opacity submenu
  std::string restart;
  std::string quit;
  std::string tray_tooltip;

  bool operator==(const NativeMenuLabels&) const = default;
};

/// The texts the menus show until the pages send theirs.
NativeMenuLabels default_native_menu_labels();

/// Object form: all fifteen keys required, other keys ignored; array form:
/// exactly fifteen strings. Keys are taken in ascending byte order, so the
/// first faulty key in that order is the one reported.
const strict_json::RecordSpec<NativeMenuLabels>& record_spec(strict_json::Tag<NativeMenuLabels>);

}  // namespace nolu
