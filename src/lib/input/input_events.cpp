#include "lib/input/input_events.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace nolu {

namespace {

constexpr std::string_view kPopupMenuClass = "#32768";
constexpr std::string_view kOverlayClass = "DesktopPlimInput";

bool any_contains(const std::vector<ScreenRect>& rects, double x, double y) {
  return std::any_of(rects.begin(), rects.end(), [x, y](const ScreenRect& r) { return r.contains(x, y); });
}

bool is_left_or_right(MouseButton button) {
  return button == MouseButton::left || button == MouseButton::right;
}

// Collects the actions of one event.
struct Actions {
  HookDecision decision;

  void emit(EmitTarget target, std::string event, nlohmann::ordered_json payload) {
    decision.actions.emplace_back(HookEmit{target, std::move(event), std::move(payload)});
  }
  void button_event(std::string_view event, const HookEvent& e, std::string_view action) {
    nlohmann::ordered_json payload;
    payload["button"] = mouse_button_name(e.button, e.other_button);
    payload["action"] = action;
    emit(EmitTarget::main, std::string(event), std::move(payload));
  }
  void move_event(const HookEvent& e) {
    nlohmann::ordered_json payload;
    payload["x"] = e.x;
    payload["y"] = e.y;
    emit(EmitTarget::main, "mouse-move", std::move(payload));
  }
  void dock_debug(std::string text) { emit(EmitTarget::all, "dock-context-menu-debug", std::move(text)); }
  void work(WindowWork w) { decision.actions.emplace_back(w); }
  void cancel_dock_menu(bool force) {
    WindowWork w;
    w.kind = WindowWork::Kind::cancel_dock_menu_on_press;
    w.force = force;
    work(w);
  }
  HookDecision done(bool swallow) {
    decision.swallow = swallow;
    return std::move(decision);
  }
};

void track_foreground(const WindowSnapshot& windows, Actions& out) {
  const std::uint64_t fg = windows.foreground_window;
  if (fg == 0) return;
  if (windows.main && windows.main->native_id == fg) return;
  if (windows.foreground_class == kPopupMenuClass || windows.foreground_class == kOverlayClass) return;
  // The slot's owner compares with what it holds; storing the same window again changes nothing.
  out.decision.actions.emplace_back(RememberForeground{fg});
}

void key_event(const HookEvent& e, bool hotkeys_suspended, Actions& out) {
  // While a page captures a new shortcut its presses are not counted; the
  // releases still are, so the page can pair them.
  if (e.kind == HookEventKind::key_press && hotkeys_suspended) return;
  auto name = key_event_name(e);
  if (!name) return;
  out.emit(EmitTarget::main, e.kind == HookEventKind::key_press ? "key-press" : "key-release",
           std::move(*name));
}

HookDecision press_overlay_disabled(const HookEvent& e, const WindowSnapshot& windows,
                                    MainPassthroughState& state, Actions& out) {
  const bool panel = cursor_in_panel_window(windows, e.x, e.y);
  const bool foreign = foreign_topmost_under_cursor(windows, e.x, e.y);
  if (is_left_or_right(e.button)) {
    bool menu_open;
    {
      std::lock_guard lock(state.mutex);
      menu_open = state.dock_menu_open;
    }
    // Cancelling does nothing while no menu is open, so no work is queued then.
    if (menu_open) out.cancel_dock_menu(e.button == MouseButton::right);
  }
  out.button_event(panel || foreign ? "global-clap-mouse" : "mouse-button", e, "press");
  return out.done(swallow_decision(windows, read_passthrough_fields(state), e.x, e.y));
}

HookDecision release_overlay_disabled(const HookEvent& e, const WindowSnapshot& windows,
                                      MainPassthroughState& state, Actions& out) {
  bool report = false;
  if (e.button == MouseButton::left) {
    std::lock_guard lock(state.mutex);
    // A drag ends with this release even over the panel or a foreign window.
    report = state.swallow_mouse;
  }
  if (!report) {
    report = !cursor_in_panel_window(windows, e.x, e.y) && !foreign_topmost_under_cursor(windows, e.x, e.y);
  }
  if (report) out.button_event("mouse-button", e, "release");
  return out.done(swallow_decision(windows, read_passthrough_fields(state), e.x, e.y));
}

HookDecision move_overlay_disabled(const HookEvent& e, const WindowSnapshot& windows,
                                   MainPassthroughState& state, Actions& out) {
  out.move_event(e);
  const bool panel = cursor_in_panel_window(windows, e.x, e.y);
  const bool foreign = foreign_topmost_under_cursor(windows, e.x, e.y);
  WindowWork refresh;
  refresh.kind = WindowWork::Kind::apply_main_passthrough;
  refresh.cursor_x = e.x;
  refresh.cursor_y = e.y;
  out.work(refresh);
  std::vector<MainHitRegion> regions;
  bool force_cursor_ignore, swallow_mouse, window_passthrough;
  {
    std::lock_guard lock(state.mutex);
    force_cursor_ignore = state.force_cursor_ignore;
    swallow_mouse = state.swallow_mouse;
    window_passthrough = state.window_passthrough;
    if (force_cursor_ignore && !window_passthrough && !panel && !foreign) regions = state.regions;
  }
  if (!force_cursor_ignore) return out.done(false);
  OverlayCursorRequest request;
  request.enable = true;
  if (!window_passthrough) {
    request.hold = swallow_mouse && !panel;
    request.over_regions =
        !panel && !foreign && !regions.empty() && cursor_in_hit_regions(windows, regions, e.x, e.y);
  }
  WindowWork cursor_work;
  cursor_work.kind = WindowWork::Kind::set_overlay_cursor_active;
  cursor_work.cursor = request;
  out.work(cursor_work);
  return out.done(false);
}

HookDecision press_overlay_enabled(const HookEvent& e, const WindowSnapshot& windows,
                                   MainPassthroughState& state, Actions& out) {
  bool menu_open;
  std::optional<DockMenuAnchor> anchor;
  {
    std::lock_guard lock(state.mutex);
    menu_open = state.dock_menu_open;
    anchor = state.dock_menu_anchor;
  }
  const bool over_popup = menu_open && cursor_over_popup_menu(windows, e.x, e.y);
  // A press on an overlay rectangle is reported by the overlay window itself.
  if (!cursor_on_overlay_rect(windows, e.x, e.y)) out.button_event("global-clap-mouse", e, "press");
  if (!menu_open) return out.done(false);
  if (e.button == MouseButton::right) {
    {
      std::lock_guard lock(state.mutex);
      state.swallow_next_right_release = true;
    }
    out.cancel_dock_menu(true);
    return out.done(true);
  }
  if (e.button != MouseButton::left) return out.done(false);
  out.dock_debug(std::string("left-press over-system-menu=") + (over_popup ? "true" : "false"));
  if (cursor_at_dock_menu_anchor(anchor, e.x, e.y)) {
    out.dock_debug("left-press matches-menu-anchor; closing");
    out.cancel_dock_menu(true);
    return out.done(true);
  }
  if (over_popup) return out.done(false);
  out.cancel_dock_menu(false);
  return out.done(false);
}

HookDecision release_overlay_enabled(const HookEvent& e, MainPassthroughState& state, Actions& out) {
  if (e.button != MouseButton::right) return out.done(false);
  std::lock_guard lock(state.mutex);
  const bool swallow = state.swallow_next_right_release;
  state.swallow_next_right_release = false;
  return out.done(swallow);
}

HookDecision move_overlay_enabled(const HookEvent& e, const WindowSnapshot& windows, Actions& out) {
  if (!cursor_on_overlay_rect(windows, e.x, e.y)) out.move_event(e);
  return out.done(false);
}

}  // namespace

std::optional<HookEvent> hook_event_from_raw(const platform::RawInputEvent& raw) {
  using platform::RawInputKind;
  HookEvent e;
  e.x = raw.x;
  e.y = raw.y;
  switch (raw.kind) {
    case RawInputKind::key_press:
    case RawInputKind::key_release:
      e.kind = raw.kind == RawInputKind::key_press ? HookEventKind::key_press : HookEventKind::key_release;
      e.key = key_identity_from_x11(raw.keycode, raw.keysym);
      e.x = e.y = 0;
      return e;
    case RawInputKind::motion:
      e.kind = HookEventKind::mouse_move;
      return e;
    case RawInputKind::button_press:
    case RawInputKind::button_release:
      break;
  }
  const bool press = raw.kind == RawInputKind::button_press;
  if (raw.button >= 4 && raw.button <= 7) {
    // A wheel step is one event, reported at its press.
    if (!press) return std::nullopt;
    e.kind = HookEventKind::wheel;
    return e;
  }
  e.kind = press ? HookEventKind::button_press : HookEventKind::button_release;
  switch (raw.button) {
    case 1:
      e.button = MouseButton::left;
      break;
    case 2:
      e.button = MouseButton::middle;
      break;
    case 3:
      e.button = MouseButton::right;
      break;
    default:
      e.button = MouseButton::other;
      // Back and forward (8 and 9) are the extra buttons 1 and 2.
      e.other_button =
          static_cast<std::uint8_t>(raw.button >= 8 ? std::min<std::uint32_t>(raw.button - 7, 255)
                                                    : std::min<std::uint32_t>(raw.button, 255));
      break;
  }
  return e;
}

std::optional<std::string> key_event_name(const HookEvent& event) {
  if (event.kind != HookEventKind::key_press && event.kind != HookEventKind::key_release) return std::nullopt;
  return key_identity_name(event.key);
}

std::string mouse_button_name(MouseButton button, std::uint8_t other_number) {
  switch (button) {
    case MouseButton::left:
      return "left";
    case MouseButton::right:
      return "right";
    case MouseButton::middle:
      return "middle";
    case MouseButton::other:
      break;
  }
  return "unknown(" + std::to_string(other_number) + ")";
}

bool cursor_on_overlay_rect(const WindowSnapshot& windows, double x, double y) {
  return any_contains(windows.overlay_rects, x, y) && !any_contains(windows.popup_menus, x, y) &&
         !any_contains(windows.above_overlay, x, y);
}

bool cursor_over_popup_menu(const WindowSnapshot& windows, double x, double y) {
  return any_contains(windows.popup_menus, x, y);
}

bool cursor_in_panel_window(const WindowSnapshot& windows, double x, double y) {
  if (windows.overlay_enabled && cursor_on_overlay_rect(windows, x, y)) return false;
  if (!windows.panel) return false;
  return windows.panel->contains(x, y) && !cursor_over_popup_menu(windows, x, y);
}

bool pet_takes_pointer_at(const WindowSnapshot& windows, double x, double y) {
  if (!windows.main) return false;
  if (cursor_on_overlay_rect(windows, x, y)) return true;
  const auto& pet = *windows.main;
  if (windows.pet_ignores_pointer || !pet.outer.contains(x, y)) return false;
  if (!windows.pet_shape) return true;
  return any_contains(*windows.pet_shape, x - pet.inner_x, y - pet.inner_y);
}

bool foreign_topmost_under_cursor(const WindowSnapshot& windows, double x, double y) {
  return pet_takes_pointer_at(windows, x, y) && any_contains(windows.foreign_topmost, x, y);
}

bool cursor_at_dock_menu_anchor(const std::optional<DockMenuAnchor>& anchor, double x, double y) {
  if (!anchor) return false;
  return std::abs(x - anchor->x) <= 3 && std::abs(y - anchor->y) <= 3;
}

bool cursor_in_hit_regions(const WindowSnapshot& windows, const std::vector<MainHitRegion>& regions, double x,
                           double y) {
  if (!windows.main) return false;
  const auto& main = *windows.main;
  return screen_point_in_hit_regions(regions, x, y, main.inner_x, main.inner_y, main.scale);
}

bool swallow_decision(const WindowSnapshot& windows, const MainPassthroughFields& fields, double x,
                      double y) {
  // Only while the pet window ignores the mouse entirely does the page work
  // from the hook's events, and only then may the hook hold clicks back.
  if (!fields.force_cursor_ignore) return false;
  if (fields.window_passthrough) return false;
  if (cursor_in_panel_window(windows, x, y)) return false;
  // While the dock menu is open every click but one on the menu itself is held back.
  if (fields.dock_menu_open) return !cursor_over_popup_menu(windows, x, y);
  if (!windows.main) return false;
  const bool foreign = foreign_topmost_under_cursor(windows, x, y);
  if (fields.swallow_mouse || foreign) return !foreign;
  if (fields.regions.empty()) return false;
  return cursor_in_hit_regions(windows, fields.regions, x, y);
}

HookDecision on_global_input_event(const HookEvent& event, const WindowSnapshot& windows,
                                   MainPassthroughState& state, bool hotkeys_suspended) {
  Actions out;
  track_foreground(windows, out);
  const bool overlay = windows.overlay_enabled;
  switch (event.kind) {
    case HookEventKind::key_press:
    case HookEventKind::key_release:
      key_event(event, hotkeys_suspended, out);
      return out.done(false);
    case HookEventKind::button_press:
      return overlay ? press_overlay_enabled(event, windows, state, out)
                     : press_overlay_disabled(event, windows, state, out);
    case HookEventKind::button_release:
      return overlay ? release_overlay_enabled(event, state, out)
                     : release_overlay_disabled(event, windows, state, out);
    case HookEventKind::mouse_move:
      return overlay ? move_overlay_enabled(event, windows, out)
                     : move_overlay_disabled(event, windows, state, out);
    case HookEventKind::wheel:
      if (overlay) return out.done(false);
      return out.done(swallow_decision(windows, read_passthrough_fields(state), event.x, event.y));
  }
  return out.done(false);
}

}  // namespace nolu
