#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "framework/monitor_model.h"

namespace nolu::framework {

struct AppCore;

/// A window by label. Every operation runs on the main thread (inline when
/// called there, else queued and awaited); a window that is gone answers
/// "window <label> not found".
class WindowHandle {
 public:
  WindowHandle(std::shared_ptr<AppCore> core, std::string label);
  const std::string& label() const { return label_; }

  Status show() const;
  Status hide() const;
  Status close() const;    // a close request: the window-event handler may prevent it
  Status destroy() const;  // closes without asking
  Status set_focus() const;
  /// Focuses a window the user asked for (or one that must be in front of
  /// all) past the window manager's focus-stealing prevention.
  Status set_focus_for_user() const;
  Status minimize() const;
  Status unminimize() const;
  Status maximize() const;
  Status set_title(const std::string& title) const;
  Status set_position(PhysicalPoint position) const;  // outer position
  Status set_logical_position(double x, double y) const;
  Status set_size(PhysicalSize size) const;      // inner size
  Status set_min_size(PhysicalSize size) const;  // inner size, while resizable
  Status set_logical_size(double width, double height) const;
  Status set_always_on_top(bool on) const;
  Status set_decorations(bool on) const;
  Status set_shadow(bool on) const;
  Status set_focusable(bool on) const;
  Status set_skip_taskbar(bool on) const;
  /// On every workspace of the desktop (sticky), or on the current one only.
  Status set_visible_on_all_workspaces(bool on) const;
  Status set_resizable(bool on) const;
  Status set_minimizable(bool on) const;
  Status set_maximizable(bool on) const;
  Status set_ignore_cursor_events(bool on) const;
  /// The web view's zoom: pages render at this scale (1.0 = 96 DPI).
  Status set_webview_scale(double scale) const;
  Status reload() const;
  /// Restacks the window above its siblings (within its always-on-top band).
  Status raise() const;
  /// Paints the window's content again.
  Status repaint() const;

  Result<bool> is_visible() const;
  Result<bool> is_minimized() const;
  Result<double> scale_factor() const;
  Result<PhysicalPoint> inner_position() const;
  Result<PhysicalPoint> outer_position() const;
  Result<PhysicalSize> inner_size() const;
  Result<PhysicalSize> outer_size() const;
  Result<std::optional<Monitor>> current_monitor() const;
  /// The X11 window id, for platform code.
  Result<unsigned long> native_window_id() const;
  /// Draws only `frame` (physical pixels of the window) of what the page lays out: the page keeps
  /// its size and the window its place, but a change of the page repaints and copies no more than
  /// that part. None: all of the page is drawn again.
  Status set_content_frame(std::optional<PhysicalRect> frame) const;
  /// Folded, the page has a viewport of one pixel and holds no window-sized drawing; the window
  /// keeps its place, size and state.
  Status set_page_folded(bool folded) const;

 private:
  std::shared_ptr<AppCore> core_;
  std::string label_;
};

}  // namespace nolu::framework
