#include "lib/windows/panel_window.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "lib/windows/aux_windows.h"
#include "lib/windows/pet_window_placement.h"
#include "lib/windows/window_errors.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

const std::string kPanel(kPanelWindow);
const std::string kMain(kMainWindow);

// PANEL_COLLAPSED: written only by set_panel_window_collapsed.
std::atomic<bool> collapsed_state{false};

// The panel's inner size in logical pixels of the monitor it is on; its
// creation size when the size cannot be read.
LogicalSize panel_logical_size(Desk& desk, const framework::Monitor& monitor) {
  auto inner = desk.inner_size(kPanel);
  if (!inner) return kPanelFallbackSize;
  const double scale = std::max(monitor.scale, 0.1);
  return {inner.value().width / scale, inner.value().height / scale};
}

Status set_panel_min_size(Desk& desk, const framework::Monitor& monitor, bool collapsed) {
  return desk.set_min_size(kPanel, physical_size(monitor, panel_min_size(collapsed)));
}

void refresh_pet_above_panel(Desk& desk, MainPassthroughState& passthrough) {
  reassert_topmost(desk, kMain);
  {
    std::lock_guard lock(passthrough.mutex);
    passthrough.last_applied_ignore = LastAppliedIgnore::unknown;
  }
  desk.apply_main_passthrough();
}

void restack_pet_and_panel(Desk& desk, MainPassthroughState& passthrough) {
  if (desk.has_window(kMain)) refresh_pet_above_panel(desk, passthrough);
  clear_panel_always_on_top(desk);
}

}  // namespace

bool panel_collapsed() { return collapsed_state.load(std::memory_order_relaxed); }
void reset_panel_collapsed() { collapsed_state.store(false, std::memory_order_relaxed); }

Status create_panel_window(Desk& desk) {
  if (desk.has_window(kPanel)) return ok_status();
  auto centred = center_window_on_main_monitor(desk, kPanelWidth, kPanelHeight);
  framework::WindowConfig config =
      panel_window_config(centred ? centred.value().position : kAuxFallbackPosition);
  if (centred) config.placement_scale = centred.value().monitor.scale;
  if (Status created = desk.create_window(config); !created) return created;
  if (auto id = desk.native_id(kPanel); !id) return Error{id.error()};
  init_scale_or_report(desk, kPanel);
  return ok_status();
}

Status open_panel_window(Desk& desk, MainPassthroughState& passthrough,
                         const OpenPanelWindowPayload& payload) {
  if (desk.maintenance_active()) return ok_status();
  if (desk.force_update_locked()) return fail(kForceUpdateRequired);
  if (Status created = create_panel_window(desk); !created) return created;

  auto centred = center_window_on_main_monitor(desk, kPanelWidth, kPanelHeight);
  if (centred) (void)move_window(desk, kPanel, centred.value().monitor, centred.value().position);
  const framework::Monitor monitor = centred ? centred.value().monitor : monitor_for_window(desk, kPanel);
  (void)desk.set_resizable(kPanel, true);
  const bool collapsed = panel_collapsed();
  (void)set_panel_min_size(desk, monitor, collapsed);
  const LogicalSize current = panel_logical_size(desk, monitor);
  const LogicalSize minimum = panel_min_size(collapsed);
  (void)size_window(desk, kPanel, monitor,
                    {std::fmax(current.width, minimum.width), std::fmax(current.height, minimum.height)});
  (void)desk.set_shadow(kPanel, false);
  (void)desk.unminimize(kPanel);
  // The pet page relies on the rejection when the panel could not be shown.
  if (Status shown = desk.show(kPanel); !shown) return shown;
  restack_pet_and_panel(desk, passthrough);
  (void)desk.set_focus(kPanel);
  clear_panel_always_on_top(desk);
  if (payload.tab) (void)desk.emit_event("panel-open-tab", *payload.tab);
  return ok_status();
}

Status close_panel_window(Desk& desk, MainPassthroughState& passthrough) {
  desk.resume_hotkeys();
  if (desk.has_window(kPanel)) {
    (void)desk.set_always_on_top(kPanel, false);
    if (Status hidden = desk.hide(kPanel); !hidden) return hidden;
  }
  if (desk.has_window(kMain)) refresh_pet_above_panel(desk, passthrough);
  return ok_status();
}

bool is_panel_window_open(Desk& desk) {
  if (!desk.has_window(kPanel)) return false;
  auto visible = desk.is_visible(kPanel);
  return visible && visible.value();
}

Status set_panel_window_collapsed(Desk& desk, const SetPanelCollapsedPayload& payload) {
  if (!desk.has_window(kPanel)) return ok_status();
  const framework::Monitor monitor = monitor_for_window(desk, kPanel);
  const LogicalSize current = panel_logical_size(desk, monitor);
  if (Status minimum = set_panel_min_size(desk, monitor, payload.collapsed); !minimum) return minimum;
  if (payload.collapsed != panel_collapsed()) {
    if (Status sized = size_window(desk, kPanel, monitor, panel_switched_size(current, payload.collapsed));
        !sized)
      return sized;
    collapsed_state.store(payload.collapsed, std::memory_order_relaxed);
    return ok_status();
  }
  if (auto grown = panel_grown_size(current, payload.collapsed))
    return size_window(desk, kPanel, monitor, *grown);
  return ok_status();
}

void clear_panel_always_on_top(Desk& desk) {
  if (desk.has_window(kPanel)) (void)desk.set_always_on_top(kPanel, false);
}

void close_panel_and_notify(Desk& desk, MainPassthroughState& passthrough) {
  if (!is_panel_window_open(desk)) return;
  (void)close_panel_window(desk, passthrough);
  (void)desk.emit_event("plim-panel-window-closed", nullptr);
}

}  // namespace nolu
