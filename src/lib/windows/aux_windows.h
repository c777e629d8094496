#pragma once

#include <string>

#include "framework/application.h"
#include "framework/result.h"
#include "lib/windows/aux_window_specs.h"

// The companion's auxiliary windows on the framework: built hidden at start,
// placed on the pet window's monitor, hidden rather than closed.
namespace nolu {

/// The pet window's monitor (its current one, else the primary one), divided
/// by its scale; the system's primary monitor when there is no pet window.
/// "无法获取显示器" when no monitor is known.
Result<framework::LogicalRect> main_monitor_logical_rect(const framework::AppHandle& app);
/// A width x height window centred on the pet window's monitor;
/// "无法获取显示器" without the pet window or a monitor.
Result<LogicalPoint> center_window_on_main_monitor(const framework::AppHandle& app, double width,
                                                   double height);

/// `update`, `oss-notice` or `about`: an existing window is returned unchanged.
Result<framework::WindowHandle> build_aux_window(const framework::AppHandle& app, const std::string& label,
                                                 const std::string& title, double width, double height);
Result<framework::WindowHandle> create_panel_window(const framework::AppHandle& app);
Result<framework::WindowHandle> create_login_window(const framework::AppHandle& app);
Result<framework::WindowHandle> create_toast_window(const framework::AppHandle& app);

/// Hides the window (always-on-top off first); success when it does not exist.
Status close_aux_window(const framework::AppHandle& app, const std::string& label);

/// Builds the six hidden windows in order; a failure is reported as
/// "[<label>] preload failed: <error>" and the next one is built. True when
/// the toast window was built.
bool precreate_hidden_windows(const framework::AppHandle& app);

}  // namespace nolu
