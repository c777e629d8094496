#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "framework/monitor_model.h"
#include "lib/windows/aux_window_specs.h"
#include "lib/windows/desk.h"
#include "lib/windows/placement_geometry.h"

// The companion's auxiliary windows: built hidden at start, placed on the pet
// window's monitor, hidden rather than closed.
namespace nolu {

/// A logical rectangle or position and the monitor it lies on, whose scale
/// turns it physical.
struct MonitorArea {
  framework::Monitor monitor;
  framework::LogicalRect rect;
};
struct MonitorPlacement {
  framework::Monitor monitor;
  LogicalPoint position;
};

/// The monitor the window is on now; none when no monitor is known.
Result<std::optional<framework::Monitor>> current_monitor(Desk& desk, const std::string& label);
/// The window's current monitor, else the primary one, else a monitor of
/// scale 1: the scale a window's geometry is turned physical with when no
/// monitor was chosen for it.
framework::Monitor monitor_for_window(Desk& desk, const std::string& label);

/// The pet window's monitor (its current one, else the primary one) in
/// logical pixels; the primary monitor when there is no pet window;
/// "无法获取显示器" when no monitor is known.
Result<MonitorArea> main_monitor_logical_rect(Desk& desk);
/// A width x height window centred on the pet window's monitor;
/// "无法获取显示器" without the pet window or a monitor.
Result<MonitorPlacement> center_window_on_main_monitor(Desk& desk, double width, double height);

/// Moves or sizes a window with the scale of the monitor it is placed on.
Status move_window(Desk& desk, const std::string& label, const framework::Monitor& monitor,
                   LogicalPoint position);
Status size_window(Desk& desk, const std::string& label, const framework::Monitor& monitor, LogicalSize size);

/// `update`, `oss-notice` or `about`; an existing window is left as it is.
Status build_aux_window(Desk& desk, const std::string& label, const std::string& title, double width,
                        double height);
/// Shows a dialog centred on the pet window's monitor, focuses it and emits
/// `event`; nothing while the maintenance notice is shown. While the forced
/// update is shown, a dialog opened after it leaves the update window in
/// front and focused.
Status show_and_focus_window(Desk& desk, const std::string& label, double width, double height,
                             const std::string& event);
/// Hides the window (always-on-top off first); success when it does not exist.
Status close_aux_window(Desk& desk, const std::string& label);

Status open_about_window(Desk& desk);
Status open_oss_notice_window(Desk& desk);
/// Moves the shown auxiliary windows onto the pet window's monitor; never fails.
void sync_aux_windows_to_main_monitor(Desk& desk);

/// Builds the six hidden windows in order; a failure is reported as
/// "[<label>] preload failed: <error>" and the next one is built. True when
/// the toast window was built.
bool precreate_hidden_windows(Desk& desk);

/// A window's web view follows its monitor's scale; a failure is reported and the window used anyway.
void init_scale_or_report(Desk& desk, const std::string& label);

}  // namespace nolu
