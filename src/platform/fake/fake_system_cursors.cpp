#include "platform/fake/fake_system_cursors.h"

#include <thread>

namespace nolu::platform {

namespace {

std::string shape_name(CursorLook shape) { return shape == CursorLook::hand ? "hand" : "arrow"; }

}  // namespace

bool FakeSystemCursors::replace(CursorLook shape) {
  if (replace_takes.count() > 0) std::this_thread::sleep_for(replace_takes);
  std::lock_guard lock(mutex_);
  calls_.push_back("replace " + shape_name(shape));
  if (fail_replace.load()) return false;
  showing_ = shape;
  return true;
}

void FakeSystemCursors::reassert(CursorLook shape) {
  std::lock_guard lock(mutex_);
  calls_.push_back("reassert " + shape_name(shape));
}

void FakeSystemCursors::restore() {
  std::lock_guard lock(mutex_);
  calls_.push_back("restore");
  showing_.reset();
}

std::optional<CursorLook> FakeSystemCursors::showing() const {
  std::lock_guard lock(mutex_);
  return showing_;
}

std::vector<std::string> FakeSystemCursors::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeSystemCursors::clear_calls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

}  // namespace nolu::platform
