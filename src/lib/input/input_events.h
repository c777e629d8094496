#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "lib/input/key_names.h"
#include "lib/input/passthrough_state.h"
#include "platform/input_source.h"

// The global input handler: every key and mouse event of the desktop becomes
// a page event, window work for the main thread and a swallow decision. Pure:
// the window facts come from a snapshot the main thread keeps, the effects are
// returned as actions.
namespace nolu {

enum class HookEventKind { key_press, key_release, button_press, button_release, mouse_move, wheel };

enum class MouseButton { left, right, middle, other };

/// One event of the global hook. Mouse events carry the cursor position
/// (physical screen pixels) at the time of the event.
struct HookEvent {
  HookEventKind kind = HookEventKind::mouse_move;
  KeyIdentity key;                         // key kinds
  MouseButton button = MouseButton::left;  // button kinds
  std::uint8_t other_button = 0;           // MouseButton::other: the extra buttons are 1 and 2
  double x = 0;
  double y = 0;

  bool operator==(const HookEvent&) const = default;
};

/// The hook event of a raw platform event; none for events the hook does not
/// report (the release of a wheel step). X buttons: 1 left, 2 middle, 3 right,
/// 4 to 7 wheel steps, 8 and up the extra buttons numbered from 1.
std::optional<HookEvent> hook_event_from_raw(const platform::RawInputEvent& raw);

/// The key name of a key press or release; none for other kinds.
std::optional<std::string> key_event_name(const HookEvent& event);

/// "left", "right", "middle", or "unknown(<number>)".
std::string mouse_button_name(MouseButton button, std::uint8_t other_number);

/// A rectangle of the screen in physical pixels; right and bottom exclusive.
struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  bool contains(double x, double y) const { return left <= x && x < right && top <= y && y < bottom; }
  bool operator==(const ScreenRect&) const = default;
};

/// What the input hook needs to know of the desktop's windows, kept current
/// by the main thread (the hook thread never queries a window itself). All
/// rectangles are physical screen pixels.
struct WindowSnapshot {
  /// The pet window "main", absent while it does not exist.
  struct PetWindow {
    std::uint64_t native_id = 0;
    ScreenRect outer;    // the whole window
    double inner_x = 0;  // origin of the page
    double inner_y = 0;
    double scale = 1;  // page pixels to physical pixels
    bool operator==(const PetWindow&) const = default;
  };
  std::optional<PetWindow> main;
  /// The function panel's outer rectangle while it is shown; none while it is
  /// hidden, missing or its geometry cannot be read.
  std::optional<ScreenRect> panel;
  /// Whether the pet window ignores the pointer altogether, and its shape:
  /// rectangles relative to the page's origin (physical pixels), none for the
  /// whole window. Where it does not ignore it, the pet takes the pointer.
  bool pet_ignores_pointer = false;
  std::optional<std::vector<ScreenRect>> pet_shape;
  /// The native input overlay is enabled.
  bool overlay_enabled = false;
  /// The overlay's interactive rectangles while it is shown (live); empty while hidden.
  std::vector<ScreenRect> overlay_rects;
  /// Where windows stacked above the overlay take the pointer: the overlay
  /// gets nothing there (another program's topmost window, menu or tooltip).
  std::vector<ScreenRect> above_overlay;
  /// Small always-on-top windows of other programs below the pet window, as
  /// the foreign topmost probe accepts them (visible, not click-through, not
  /// a shell window, within its size bounds).
  std::vector<ScreenRect> foreign_topmost;
  /// Open popup menus, whichever program shows them.
  std::vector<ScreenRect> popup_menus;
  /// The window that has the input focus (0 when none) and its class name.
  std::uint64_t foreground_window = 0;
  std::string foreground_class;

  bool operator==(const WindowSnapshot&) const = default;
};

// Probes of the handler, all at the event's cursor position.
/// On one of the overlay's rectangles, and the overlay is the window under the cursor there.
bool cursor_on_overlay_rect(const WindowSnapshot& windows, double x, double y);
bool cursor_over_popup_menu(const WindowSnapshot& windows, double x, double y);
bool cursor_in_panel_window(const WindowSnapshot& windows, double x, double y);
/// Where the pet takes the pointer: its window where it is not cut away and
/// does not ignore the pointer, and the overlay's rectangles.
bool pet_takes_pointer_at(const WindowSnapshot& windows, double x, double y);
/// The pet takes the pointer there, and a foreign topmost window lies below it.
bool foreign_topmost_under_cursor(const WindowSnapshot& windows, double x, double y);
/// Within 3 pixels of the anchor on both axes (a 7 by 7 square).
bool cursor_at_dock_menu_anchor(const std::optional<DockMenuAnchor>& anchor, double x, double y);
/// False without the pet window.
bool cursor_in_hit_regions(const WindowSnapshot& windows, const std::vector<MainHitRegion>& regions, double x,
                           double y);

enum class EmitTarget {
  main,  // the pet window only
  all,   // every window
};

/// An event for the pages.
struct HookEmit {
  EmitTarget target = EmitTarget::main;
  std::string event;
  nlohmann::ordered_json payload;

  bool operator==(const HookEmit&) const = default;
};

/// Arguments of the cursor override's activation.
struct OverlayCursorRequest {
  bool enable = false;
  bool hold = false;
  bool over_regions = false;

  bool operator==(const OverlayCursorRequest&) const = default;
};

/// Work on windows the handler leaves to the main thread.
struct WindowWork {
  enum class Kind : std::uint8_t {
    apply_main_passthrough,     // refresh the pet window's click-through
    set_overlay_cursor_active,  // `cursor` holds the arguments
    cancel_dock_menu_on_press,  // `force` holds the argument
  };
  static constexpr std::size_t kKindCount = 3;

  Kind kind = Kind::apply_main_passthrough;
  bool force = false;
  OverlayCursorRequest cursor;
  /// apply_main_passthrough: the cursor of the event (physical pixels), so
  /// that the main thread need not ask the display for it.
  double cursor_x = 0;
  double cursor_y = 0;

  bool operator==(const WindowWork&) const = default;
};

/// The window that has the focus now is one the focus hand-back may return to.
struct RememberForeground {
  std::uint64_t window = 0;

  bool operator==(const RememberForeground&) const = default;
};

using HookAction = std::variant<HookEmit, WindowWork, RememberForeground>;

/// The handler's answer: its effects in order, and whether the event is to be
/// kept from every other program.
struct HookDecision {
  std::vector<HookAction> actions;
  bool swallow = false;
};

/// Handles one event. Locks `state` only for short copies and for the
/// right-release flag it owns; never waits on anything else.
HookDecision on_global_input_event(const HookEvent& event, const WindowSnapshot& windows,
                                   MainPassthroughState& state, bool hotkeys_suspended);

/// Whether a press, release or wheel step at (x, y) is kept from other
/// programs, with the overlay disabled.
bool swallow_decision(const WindowSnapshot& windows, const MainPassthroughFields& fields, double x, double y);

}  // namespace nolu
