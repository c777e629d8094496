#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "framework/app_context.h"
#include "framework/monitor_model.h"
#include "lib/core/app_log.h"
#include "platform/desktop_source.h"

// The window system and the neighbouring features as the window commands see
// them: windows by label, monitors with their work areas, the desktop's active
// window. The program implements it on the framework and the X server; tests
// use a scripted fake. Geometry handed in or out is physical pixels.
namespace nolu {

/// Taskbars that hide themselves, and where their windows are.
struct AutoHideTaskbars {
  bool auto_hide = false;
  std::vector<framework::PhysicalRect> windows;
};

class Desk {
 public:
  virtual ~Desk() = default;

  // ---- monitors and windows
  /// Every monitor with its work area, read now.
  virtual std::vector<framework::Monitor> monitors() = 0;
  virtual bool has_window(const std::string& label) = 0;
  virtual std::vector<std::string> window_labels() = 0;
  /// Builds a window (geometry logical, turned physical with `placement_scale`).
  virtual Status create_window(const framework::WindowConfig& config) = 0;
  /// Follows the window's monitor scale in its web view.
  virtual Status init_webview_scale(const std::string& label) = 0;

  virtual Result<framework::PhysicalRect> outer_rect(const std::string& label) = 0;
  virtual Result<framework::PhysicalSize> inner_size(const std::string& label) = 0;
  virtual Result<std::uint64_t> native_id(const std::string& label) = 0;
  virtual Result<bool> is_visible(const std::string& label) = 0;
  virtual Result<bool> is_minimized(const std::string& label) = 0;

  virtual Status set_position(const std::string& label, framework::PhysicalPoint position) = 0;  // outer
  virtual Status set_size(const std::string& label, framework::PhysicalSize size) = 0;           // inner
  virtual Status set_min_size(const std::string& label, framework::PhysicalSize size) = 0;
  /// Draws only `frame` (physical pixels of the window) of the page; none: all of it.
  virtual Status set_content_frame(const std::string& label,
                                   std::optional<framework::PhysicalRect> frame) = 0;
  /// Folds the page to one pixel (no window-sized drawing kept), or gives it the window again.
  virtual Status set_page_folded(const std::string& label, bool folded) = 0;
  virtual Status set_always_on_top(const std::string& label, bool on) = 0;
  virtual Status set_shadow(const std::string& label, bool on) = 0;
  virtual Status set_focusable(const std::string& label, bool on) = 0;
  virtual Status set_skip_taskbar(const std::string& label, bool on) = 0;
  virtual Status set_resizable(const std::string& label, bool on) = 0;
  virtual Status set_ignore_cursor_events(const std::string& label, bool on) = 0;
  virtual Status show(const std::string& label) = 0;
  virtual Status hide(const std::string& label) = 0;
  virtual Status set_focus(const std::string& label) = 0;
  /// Focuses a window the user asked for, or the forced update, past the
  /// window manager's focus-stealing prevention.
  virtual Status set_focus_for_user(const std::string& label) = 0;
  virtual Status unminimize(const std::string& label) = 0;
  /// Restacks the window on top of its band.
  virtual Status raise(const std::string& label) = 0;
  virtual Status repaint(const std::string& label) = 0;

  /// Emits an event to every window.
  virtual Status emit_event(const std::string& event, const nlohmann::ordered_json& payload) = 0;

  // ---- the desktop
  virtual platform::ForegroundFacts foreground() = 0;
  virtual AutoHideTaskbars auto_hide_taskbars() = 0;
  virtual std::uint64_t active_window() = 0;
  virtual platform::WindowPresence window_presence(std::uint64_t window) = 0;
  /// Asks for `window` to become the active window; false when the request could not be made.
  virtual bool request_activation(std::uint64_t window) = 0;
  virtual std::uint32_t own_pid() = 0;

  // ---- neighbouring features and the program
  virtual bool maintenance_active() = 0;
  virtual bool force_update_locked() = 0;
  /// Re-applies the pet window's click-through (it takes the passthrough record's lock itself).
  virtual void apply_main_passthrough() = 0;
  virtual void suspend_native_input_overlay(bool suspend) = 0;
  /// Resumes suspended custom hotkeys; the answer is not needed.
  virtual void resume_hotkeys() = 0;
  /// Runs a task of an asynchronous command or start-up step on the worker pool.
  virtual void run_async(std::function<void()> task) = 0;
  /// One line on standard error (optional work that failed).
  virtual void report_problem(const std::string& line) = 0;
  virtual void write_log(LogLevel level, const std::string& target, const std::string& message) = 0;
};

}  // namespace nolu
