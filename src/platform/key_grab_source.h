#pragma once

#include <cstdint>
#include <functional>

#include "base/result.h"

namespace nolu::platform {

/// A key combination in the Windows form: modifier bits (Alt 1, Ctrl 2,
/// Shift 4, Win 8) and a virtual-key code.
struct KeyCombo {
  std::uint32_t modifiers = 0;
  std::uint32_t key = 0;

  bool operator==(const KeyCombo&) const = default;
};

/// A press (auto-repeats included) or the release of a grabbed combination.
struct GrabbedKey {
  int id = 0;
  bool press = true;
  std::uint32_t key = 0;        // the combination's virtual-key code
  std::uint32_t modifiers = 0;  // Windows modifier bits held at the event

  bool operator==(const GrabbedKey&) const = default;
};

/// What `run` calls, always on its own thread.
struct KeyGrabHandlers {
  std::function<void()> ready;                 // once, connected and able to grab
  std::function<void(const GrabbedKey&)> key;  // a grabbed combination went down or up
  std::function<void()> wake;                  // after `wake` was called
};

/// Global key combinations taken from every other program, on a thread of
/// their own: `run` owns the connection, and `grab` and `ungrab` are called
/// from its handlers only.
class KeyGrabSource {
 public:
  virtual ~KeyGrabSource() = default;

  /// Connects and calls the handlers until `stop` or a failure; returns the
  /// failure, or success after `stop`. Every grab ends with it.
  virtual Status run(const KeyGrabHandlers& handlers) = 0;
  /// Takes the combination under `id` (with the lock-key variants); false
  /// when this keyboard has no such key or another program holds it.
  virtual bool grab(int id, KeyCombo combo) = 0;
  virtual void ungrab(int id) = 0;
  /// From any thread: makes `run` call its wake handler soon.
  virtual void wake() = 0;
  /// From any thread: ends `run`; a later `run` returns at once.
  virtual void stop() = 0;
};

}  // namespace nolu::platform
