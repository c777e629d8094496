#pragma once

#include <cstdint>
#include <functional>

#include "base/result.h"

namespace nolu::platform {

enum class RawInputKind { key_press, key_release, button_press, button_release, motion };

/// One input event of the whole desktop, in the X protocol's terms.
struct RawInputEvent {
  RawInputKind kind = RawInputKind::motion;
  std::uint32_t keycode = 0;  // key kinds: the X keycode
  std::uint32_t keysym = 0;   // key kinds: the keycode's symbol in the first group and level; 0 when none
  std::uint32_t button = 0;   // button kinds: the X button number (4 to 7 are wheel steps)
  double x = 0;               // button and motion kinds: the cursor on the root window
  double y = 0;

  bool operator==(const RawInputEvent&) const = default;
};

/// Called for every event on the thread that listens. A grab callback answers
/// whether the event is dropped before any other program sees it.
using ListenCallback = std::function<void(const RawInputEvent&)>;
using GrabCallback = std::function<bool(const RawInputEvent&)>;

/// The desktop's keyboard and mouse, observed from one thread.
class InputSource {
 public:
  virtual ~InputSource() = default;

  /// Delivers events to `callback`, which may drop them, until `stop` or a
  /// failure. Returns the failure (its text names the kind of failure and
  /// its detail), or success after `stop`.
  virtual Status grab(const GrabCallback& callback) = 0;
  /// Delivers events to `callback` without any say over them, until `stop`
  /// or a failure.
  virtual Status listen(const ListenCallback& callback) = 0;
  /// Ends a running `grab` or `listen` from any thread; a later call returns at once.
  virtual void stop() = 0;
};

}  // namespace nolu::platform
