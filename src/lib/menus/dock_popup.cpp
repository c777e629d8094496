#include "lib/menus/dock_popup.h"

#include <cmath>
#include <limits>
#include <mutex>

#include "lib/core/managed_flags.h"
#include "lib/menus/menu_model.h"

namespace nolu {

namespace {

std::string hex(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  do {
    text.insert(text.begin(), kDigits[value & 0xf]);
    value >>= 4;
  } while (value != 0);
  return text;
}

std::string window_text(std::uint64_t window, std::string_view class_name) {
  return "0x" + hex(window) + "[" + window_class_label(window, class_name) + "]";
}

Result<ScreenPoint> screen_point(const DockAnchorWindow& window, double x, double y) {
  const std::int64_t sx = window.inner_x + scaled_client_coordinate(x, window.scale);
  const std::int64_t sy = window.inner_y + scaled_client_coordinate(y, window.scale);
  constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
  if (sx < low || sx > high || sy < low || sy > high) return fail(kDockMenuScreenPointError);
  return ScreenPoint{static_cast<std::int32_t>(sx), static_cast<std::int32_t>(sy)};
}

}  // namespace

std::string dock_menu_count_error(std::size_t expected, std::size_t actual) {
  return "原生右键菜单命令数异常：期望 " + std::to_string(expected) + "，实际 " + std::to_string(actual);
}

std::int32_t scaled_client_coordinate(double value, double scale) {
  const double scaled = value * scale;
  if (std::isnan(scaled)) return 0;
  const double rounded = std::round(scaled);  // halves away from zero
  if (rounded <= std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  if (rounded >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  return static_cast<std::int32_t>(rounded);
}

std::string window_class_label(std::uint64_t window, std::string_view class_name) {
  if (window == 0) return "none";
  if (class_name.empty()) return "unknown";
  return std::string(class_name.substr(0, 64));
}

std::string dock_menu_debug_snapshot(std::string_view stage, const std::optional<DockSnapshotFacts>& facts) {
  std::string text(stage);
  if (!facts) return text + " main-hwnd=unavailable";
  text += " main=0x" + hex(facts->main);
  text += " foreground=" + window_text(facts->foreground, facts->foreground_class);
  text += " active=" + window_text(facts->active, facts->active_class);
  text += " style=0x0 exstyle=0x0 nc-rendering=0 nc-hr=0x0 rgn-kind=0 rgn=(0,0 0x0)";
  return text;
}

Status popup_main_dock_context_menu(DockMenuHost& host, bool locked, DockMenuState& menu_state,
                                    MainPassthroughState& passthrough, double x, double y) {
  if (locked) return ok_status();
  if (!host.main_exists()) return fail(kMainWindowNotFound);
  std::shared_ptr<const framework::MenuSpec> menu;
  {
    std::lock_guard lock(menu_state.mutex);
    menu = std::move(menu_state.menu);
  }
  if (!menu) return fail(kDockMenuNotReady);

  const std::optional<ScreenPoint> cursor = host.cursor_position();
  {
    std::lock_guard lock(passthrough.mutex);
    passthrough.dock_menu_open = true;
    passthrough.swallow_mouse = false;
    passthrough.dock_menu_anchor =
        cursor ? std::optional<DockMenuAnchor>(DockMenuAnchor{cursor->x, cursor->y}) : std::nullopt;
  }
  host.suspend_native_input_overlay(true);
  host.emit_debug(dock_menu_debug_snapshot("pre-popup", host.snapshot_facts()));

  // The count is checked on the rendered menu before its place is worked out;
  // either failure keeps the menu from showing.
  auto place = [&](std::size_t count) -> Result<ScreenPoint> {
    if (count != kDockMenuCommandCount) return fail(dock_menu_count_error(kDockMenuCommandCount, count));
    auto window = host.anchor_window();
    if (!window) return fail(window.error());
    return screen_point(window.value(), x, y);
  };
  auto chosen = host.show_menu(*menu, place);
  if (chosen && chosen.value()) {
    const std::string id(dock_menu_id_at(*chosen.value()));
    if (!id.empty()) {
      host.emit_debug("menu-command id=" + id);
      host.dispatch(id);
    }
  }
  host.emit_debug(std::string("popup-return ok=") + (chosen ? "true" : "false"));

  {
    std::lock_guard lock(menu_state.mutex);
    // A menu rebuilt while this one was shown is newer: it stays.
    if (!menu_state.menu) menu_state.menu = std::move(menu);
  }
  {
    std::lock_guard lock(passthrough.mutex);
    passthrough.dock_menu_open = false;
    passthrough.swallow_mouse = false;
    passthrough.dock_menu_anchor.reset();
  }
  host.suspend_native_input_overlay(false);
  host.clear_panel_always_on_top();
  host.emit_debug(dock_menu_debug_snapshot("post-popup", host.snapshot_facts()));
  if (!chosen) return fail(chosen.error());
  return ok_status();
}

void cancel_dock_menu_on_press(DockMenuHost& host, MainPassthroughState& passthrough, bool force) {
  {
    std::lock_guard lock(passthrough.mutex);
    if (!passthrough.dock_menu_open) return;
  }
  const std::optional<ScreenPoint> cursor = host.cursor_position();
  if (!cursor) return;
  std::optional<OpenDockMenu> open = host.open_menu();
  if (!force && open) {
    for (const OpenDockMenu::Area& area : open->areas) {
      // The menu handles a press on itself or on an open submenu.
      if (area.contains(cursor->x, cursor->y)) return;
    }
  }
  if (!open) {
    host.emit_debug("cancel-target none");
    return;
  }
  const bool cancelled = host.cancel_open_menu();
  const bool escaped = host.send_escape_to_open_menu();
  host.emit_debug("cancel-target hwnd=0x" + hex(open->native_id) + " cancel-posted=" +
                  (cancelled ? "true" : "false") + " escape-posted=" + (escaped ? "true" : "false"));
}

Status popup_main_dock_context_menu_command(CommandContext& app, DockMenuState& menu_state,
                                            MainPassthroughState& passthrough, double x, double y) {
  auto lock = managed_state<ForceUpdateLock>(app);
  const bool locked = lock && lock->locked.load();
  auto host = managed_state<DockMenuHost>(app);
  if (!host) return locked ? ok_status() : fail(kDockMenuNotReady);
  if (locked) return ok_status();
  return host->run_popup_on_main(
      [&] { return popup_main_dock_context_menu(*host, locked, menu_state, passthrough, x, y); });
}

}  // namespace nolu
