#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/monitor_model.h"
#include "platform/desktop_struts.h"

namespace nolu::platform {

/// What the desktop probe needs to know of the active window, read in one go.
struct ForegroundFacts {
  std::uint64_t window = 0;               // 0: no active window
  std::optional<std::string> class_name;  // none: its class cannot be read
  std::uint64_t owner = 0;                // the window it is transient for, else itself
  std::uint32_t pid = 0;                  // 0: unknown
  std::uint32_t owner_pid = 0;
  bool desktop = false;                           // the desktop itself
  bool passive = false;                           // docks, menus, tooltips, notifications and the like
  bool hidden = false;                            // unmapped or hidden by the window manager
  bool chrome = false;                            // drawn inside a window-manager frame
  std::optional<framework::PhysicalRect> bounds;  // its frame; none when it cannot be read
};

/// A window the focus could be handed back to.
struct WindowPresence {
  bool shown = false;     // exists and is mapped
  std::uint32_t pid = 0;  // 0: unknown
};

/// What may have changed on the desktop since a source last said, as far as
/// it can tell without asking the server.
struct DesktopChanges {
  bool strips = true;      // the docks' struts or the screen's size
  bool foreground = true;  // the active window or any of its facts
};

/// The desktop around the program's windows, read anew on every call (the
/// desktop changes under us). Calls may come from any thread, one at a time.
class DesktopSource {
 public:
  virtual ~DesktopSource() = default;

  /// What changed since the last call (the first call: everything). A source
  /// that watches nothing says everything did, every time.
  virtual DesktopChanges take_changes() { return {}; }
  /// A descriptor that turns readable when the desktop may have changed (then
  /// `take_changes` tells what); -1 when there is none or it no longer works.
  virtual int notice_descriptor() const { return -1; }

  /// The strips that docks keep at the screen edges.
  virtual std::vector<ReservedStrip> reserved_strips() = 0;
  /// The active window and what the probe needs of it.
  virtual ForegroundFacts foreground() = 0;
  /// The active window; 0 when there is none.
  virtual std::uint64_t active_window() = 0;
  virtual WindowPresence window_presence(std::uint64_t window) = 0;
  /// Asks the window manager to make `window` the active window; false when
  /// the request could not be made.
  virtual bool request_activation(std::uint64_t window) = 0;
  /// Round trips to the server so far (for measurements).
  virtual std::uint64_t round_trips() const = 0;
};

}  // namespace nolu::platform
