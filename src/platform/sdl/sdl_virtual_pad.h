#pragma once

#include <memory>
#include <set>
#include <string>

#include "base/result.h"

struct _SDL_Joystick;

namespace nolu::platform {

/// A test hook standing in for a plugged controller (test machines have no
/// /dev/uinput): one virtual SDL game controller, driven by the lines
/// appended to a file, each applied once and each control at most once a poll:
///   button NAME 0|1   SDL's button names: a, b, x, y, back, start, dpup, leftshoulder, ...
///   axis NAME VALUE   leftx, lefty, rightx, righty, lefttrigger, righttrigger, as the raw
///                     joystick value -32768 to 32767 (y pointing down; the triggers rest at -32768)
/// Other lines are skipped. Lives on the thread that runs SDL.
class VirtualPad {
 public:
  /// Attaches the controller; the file must exist.
  static Result<std::unique_ptr<VirtualPad>> attach(const std::string& script);
  ~VirtualPad();
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  /// Applies the complete lines written since the last call, up to the first one that
  /// sets a control already set in this call; SDL takes them in at its next update.
  void play();

 private:
  VirtualPad(int fd, _SDL_Joystick* joystick) : fd_(fd), joystick_(joystick) {}
  /// False, leaving the line unplayed, when `touched` already holds its control.
  bool apply(const std::string& line, std::set<std::string>& touched);

  int fd_;
  _SDL_Joystick* joystick_;
  std::string partial_;
};

}  // namespace nolu::platform
