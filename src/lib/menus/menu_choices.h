#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// What a chosen menu item does. The native side carries out no choice itself:
// it tells the pages, which act and send the new menu state back. The only
// exception is the tray's quit while there is no pet page to quit.
namespace nolu {

struct MenuEffect {
  enum class Kind { nothing, emit_event, exit_app };
  Kind kind = Kind::nothing;
  std::string event;  // emit: to every window
  nlohmann::json payload;

  bool operator==(const MenuEffect&) const = default;
};

/// A choice in the tray menu. `locked`: an update is forced (quit alone acts).
/// Events need the pet window; without it only quit acts, by ending the program.
MenuEffect tray_menu_choice(std::string_view id, bool locked, bool main_exists);

/// A choice in the pet's context menu; nothing at all without the pet window.
MenuEffect dock_menu_choice(std::string_view id, bool locked, bool main_exists);

}  // namespace nolu
