#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"

namespace nolu::platform {

/// The window that has the input focus, as the window manager announces it.
struct ActiveWindow {
  std::uint64_t window = 0;  // 0: none
  std::string class_name;    // the class part of its WM_CLASS; empty when it has none

  bool operator==(const ActiveWindow&) const = default;
};

/// The desktop's active window and the announcements of its changes. Used
/// from one thread, which waits on `notice_descriptor` in its event loop.
class ActiveWindowSource {
 public:
  virtual ~ActiveWindowSource() = default;

  /// The active window now; none (0) when there is none or it cannot be read.
  virtual ActiveWindow active_window() = 0;
  /// Turns readable when an announcement may be pending.
  virtual int notice_descriptor() const = 0;
  /// Takes the pending announcements: whether the active window may have
  /// changed since the last call; an error once no announcement can come
  /// any more (the connection is lost).
  virtual Result<bool> take_notices() = 0;
};

}  // namespace nolu::platform
