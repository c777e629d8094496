#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/system_cursors.h"

// The system cursor override: while the pet window ignores the mouse, the
// desktop's arrow, text, link and move cursors show one chosen cursor (the
// hand or the arrow), re-applied by a loop every 8 ms while the override is on.
namespace nolu {

/// Kinds the page asks for.
enum : std::uint8_t {
  kCursorKindNone = 0,
  kCursorKindPointer = 1,
  kCursorKindGrab = 2,
  kCursorKindGrabbing = 3
};
/// Modes: 0 off, 1 hand, 2 and 3 arrow.
enum : std::uint8_t { kCursorModeOff = 0, kCursorModeHand = 1, kCursorModeArrow = 2 };

/// The override's state. The fields are single atomics, as the threads that
/// use them (input hook, main thread, loop) never wait for each other; only
/// replacing and restoring the cursors share one short mutex, so that a
/// restore cannot be overtaken by a replacement that decided before it.
struct CursorOverride {
  explicit CursorOverride(std::shared_ptr<platform::SystemCursors> cursors);
  /// Stops and joins the loop thread when it was started.
  ~CursorOverride();
  CursorOverride(const CursorOverride&) = delete;
  CursorOverride& operator=(const CursorOverride&) = delete;

  std::atomic<std::uint8_t> requested_cursor_kind{kCursorKindNone};
  std::atomic<std::uint8_t> cursor_override_mode{kCursorModeOff};
  std::atomic<std::uint8_t> applied_cursor_mode{kCursorModeOff};
  std::atomic<bool> system_cursors_replaced{false};
  std::atomic<bool> mouse_hook_started{false};
  std::atomic<bool> cursor_loop_started{false};

  std::shared_ptr<platform::SystemCursors> cursors;
  std::mutex cursors_mutex;

  // The loop sleeps on `loop_wake` while the mode is off.
  std::mutex loop_mutex;
  std::condition_variable loop_wake;
  bool loop_stopping = false;
  std::thread loop;
};

/// The process's override: cursors of the desktop once `install_system_cursors` ran, none before.
CursorOverride& system_cursor_override();
/// Gives the process's override its cursors (set-up, once; later calls are ignored).
void install_system_cursors(std::shared_ptr<platform::SystemCursors> cursors);

/// Shows the mode's cursor (replacing the cursors when the shown mode
/// changes), or restores the cursors for mode 0. A replacement re-reads the
/// mode under the cursors' mutex and does nothing once it is off.
void apply_system_cursor(CursorOverride& o, std::uint8_t mode);
/// Sets the mode the loop re-applies and wakes the loop when it is on.
void set_cursor_override_mode(CursorOverride& o, std::uint8_t mode);
/// Called by the input hook on each move while the web view ignores the mouse
/// and the overlay is disabled: shows the requested kind while the page holds
/// the mouse or the cursor is on the regions, otherwise ends the override.
void set_overlay_cursor_active(CursorOverride& o, bool enable, bool hold, bool over_regions);
/// The command: "pointer" shows the hand at once, "grab" and "grabbing" take
/// effect at the next activation, anything else ends the override.
void set_overlay_cursor(CursorOverride& o, std::string_view kind);
/// Ends the override (force-cursor-ignore turned off).
void end_cursor_override(CursorOverride& o);
/// Clears the whole override and restores the cursors even when nothing was
/// replaced in this run (an earlier run may have ended abruptly).
void reset_cursor_override(CursorOverride& o);
/// The pointer-event re-apply of the original has no X11 counterpart: the
/// input hook does not hold the pointer events up, and the 8 ms loop takes
/// its place. Starts the loop once.
void start_overlay_mouse_hook(CursorOverride& o);
/// Starts the 8 ms loop once; it sleeps while the mode is off.
void start_cursor_override_loop(CursorOverride& o);

}  // namespace nolu
