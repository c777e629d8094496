#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "lib/input/input_events.h"
#include "platform/desktop_windows_source.h"

// What the input hook and the pet window need to know from the desktop's
// window list: where the function panel lies, the popup menus of every
// program, and whether the pet window has left the "every workspace" state.
namespace nolu {

struct DesktopWindowFacts {
  /// The panel window with its frame while it is shown; none while it is
  /// hidden, iconified, on another workspace or not listed.
  std::optional<ScreenRect> panel;
  /// Shown popup and drop-down menus, whichever program shows them.
  std::vector<ScreenRect> popup_menus;
  /// The window manager lists the pet window on one workspace only.
  bool pet_off_all_workspaces = false;

  bool operator==(const DesktopWindowFacts&) const = default;
};

/// The facts of the list for the pet window `pet` and the panel window
/// `panel` (0: the program has no such window).
DesktopWindowFacts desktop_window_facts(const std::vector<platform::DesktopWindow>& windows,
                                        std::uint64_t pet, std::uint64_t panel);

}  // namespace nolu
