#pragma once

#include <cstdint>
#include <vector>

#include "base/result.h"

namespace nolu::platform {

/// One top-level window of the desktop as the window list shows it.
struct DesktopWindow {
  std::uint64_t id = 0;
  /// The window with its frame, in screen pixels; right and bottom exclusive.
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool viewable = false;           // mapped, and so are its ancestors
  bool override_redirect = false;  // placed by its program, outside the window manager (menus, tooltips)
  bool click_through = false;      // its input shape is empty
  bool above = false;              // _NET_WM_STATE_ABOVE
  bool shell = false;              // a dock (taskbar, panel) or the desktop
  bool menu = false;               // an override-redirect popup or drop-down menu
  bool all_workspaces = false;     // _NET_WM_DESKTOP 0xFFFFFFFF: shown on every workspace
  std::uint32_t pid = 0;           // 0 when unknown

  bool operator==(const DesktopWindow&) const = default;
};

/// A rectangle of the screen in pixels; right and bottom exclusive.
struct ScreenArea {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  bool operator==(const ScreenArea&) const = default;
};

/// The desktop's top-level windows and the announcements of their changes.
/// Used from one thread, which waits on `notice_descriptor` in its event loop.
class DesktopWindowsSource {
 public:
  virtual ~DesktopWindowsSource() = default;

  /// The windows the window manager stacks, bottom first, followed by the
  /// shown override-redirect windows (not of the pet's process alone: of
  /// every program).
  virtual Result<std::vector<DesktopWindow>> read_windows() = 0;
  /// The top-level window (frame) that holds the window `id`, or `id` itself.
  virtual Result<std::uint64_t> frame_of(std::uint64_t id) = 0;
  /// The top-level windows in stacking order, bottom first.
  virtual Result<std::vector<std::uint64_t>> stacking_order() = 0;
  /// Whether the window and all its ancestors are mapped.
  virtual Result<bool> is_viewable(std::uint64_t id) = 0;
  /// Where the shown top-level windows stacked above the top-level window
  /// `id` take the pointer: each one's input shape within its bounding shape,
  /// in screen pixels. Empty when `id` is not a top-level window.
  virtual Result<std::vector<ScreenArea>> pointer_areas_above(std::uint64_t id) = 0;
  /// Turns readable when an announcement may be pending.
  virtual int notice_descriptor() const = 0;
  /// Takes the pending announcements: whether any window may have changed
  /// (stacking, place, state); an error once none can come any more.
  virtual Result<bool> take_notices() = 0;
};

}  // namespace nolu::platform
