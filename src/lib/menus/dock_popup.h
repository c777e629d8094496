#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "framework/menu_spec.h"
#include "lib/commands/command_dispatcher.h"
#include "lib/core/shared_records.h"
#include "lib/input/passthrough_state.h"

// The pet's context ("dock") menu popped up at the pointer. The popup blocks
// the main thread in the menu's own loop; a press elsewhere closes it from
// the input hook. Each stage is reported as "dock-context-menu-debug".
namespace nolu {

inline constexpr char kDockMenuDebugEvent[] = "dock-context-menu-debug";
inline constexpr char kMainWindowNotFound[] = "主窗口未找到";
inline constexpr char kDockMenuNotReady[] = "右键菜单未就绪";
inline constexpr char kDockMenuScreenPointError[] = "无法换算右键菜单屏幕坐标";

/// "原生右键菜单命令数异常：期望 <expected>，实际 <actual>"
std::string dock_menu_count_error(std::size_t expected, std::size_t actual);

struct ScreenPoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool operator==(const ScreenPoint&) const = default;
};

/// A page coordinate times the scale, rounded half away from zero and
/// saturated to 32 bits; not a number gives 0.
std::int32_t scaled_client_coordinate(double value, double scale);

/// What the debug snapshot reports of the desktop; 0 is "no window".
struct DockSnapshotFacts {
  std::uint64_t main = 0;
  std::uint64_t foreground = 0;
  std::string foreground_class;
  std::uint64_t active = 0;
  std::string active_class;
};

/// "none" for no window, "unknown" when its class cannot be read, else the
/// class cut to 64 characters.
std::string window_class_label(std::uint64_t window, std::string_view class_name);

/// The stage and the windows of the moment; "<stage> main-hwnd=unavailable"
/// without the pet window's handle. Fields that have no meaning on this
/// desktop (styles, non-client rendering, window region) are 0.
std::string dock_menu_debug_snapshot(std::string_view stage, const std::optional<DockSnapshotFacts>& facts);

/// The pet window as the popup needs it: its native id, the origin of its
/// page in physical screen pixels and its scale factor.
struct DockAnchorWindow {
  std::uint64_t native_id = 0;
  std::int64_t inner_x = 0;
  std::int64_t inner_y = 0;
  double scale = 1;
};

/// The popup menu while it is shown: its native window and the screen areas
/// of the menu and of its open submenus.
struct OpenDockMenu {
  std::uint64_t native_id = 0;
  struct Area {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    bool contains(std::int32_t x, std::int32_t y) const {
      return left <= x && x < left + width && top <= y && y < top + height;
    }
  };
  std::vector<Area> areas;
};

/// What the dock menu needs of the running program; set-up registers it as a
/// managed record, tests register a fake. All on the main thread.
class DockMenuHost {
 public:
  virtual ~DockMenuHost() = default;

  virtual bool main_exists() = 0;
  virtual std::optional<ScreenPoint> cursor_position() = 0;
  virtual void suspend_native_input_overlay(bool suspend) = 0;
  virtual void clear_panel_always_on_top() = 0;
  virtual void emit_debug(const std::string& text) = 0;
  /// Facts for the snapshot; none without the pet window's native handle.
  virtual std::optional<DockSnapshotFacts> snapshot_facts() = 0;
  virtual Result<DockAnchorWindow> anchor_window() = 0;
  /// Renders the menu, asks `place` where to show it given the number of its
  /// choosable items (depth first, submenus in place, separators skipped),
  /// shows it there and waits. The position of the chosen item among those
  /// items, none when dismissed, or the error of `place` or of the rendering.
  virtual Result<std::optional<std::size_t>> show_menu(
      const framework::MenuSpec& menu, const std::function<Result<ScreenPoint>(std::size_t)>& place) = 0;
  /// The choice handler of the dock menu (on_dock_menu_command).
  virtual void dispatch(const std::string& id) = 0;

  // The open popup, for closing it on a press elsewhere.
  virtual std::optional<OpenDockMenu> open_menu() = 0;
  /// Cancels the open popup's loop; whether it took the request.
  virtual bool cancel_open_menu() = 0;
  /// Sends Escape to the open popup; whether it was sent.
  virtual bool send_escape_to_open_menu() = 0;

  /// Runs `popup` on the main thread from the event loop itself and waits for
  /// it. The menu's modal loop must not run inside a page call's delivery,
  /// which would hold every page and the pages' bridge until the menu closes.
  virtual Status run_popup_on_main(const std::function<Status()>& popup) = 0;
};

/// The command popup_main_dock_context_menu, on the main thread. `locked`: an
/// update is forced, nothing happens. State is restored after every outcome.
Status popup_main_dock_context_menu(DockMenuHost& host, bool locked, DockMenuState& menu_state,
                                    MainPassthroughState& passthrough, double x, double y);

/// A press while the menu is open closes it, unless (without `force`) the
/// pointer is on the menu or one of its open submenus.
void cancel_dock_menu_on_press(DockMenuHost& host, MainPassthroughState& passthrough, bool force);

/// The command of the table, on the host set-up registered; called off the
/// main thread, it shows the menu on it.
Status popup_main_dock_context_menu_command(CommandContext& app, DockMenuState& menu_state,
                                            MainPassthroughState& passthrough, double x, double y);

}  // namespace nolu
