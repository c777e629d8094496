#include "platform/fake/fake_key_grab_source.h"

namespace nolu::platform {

namespace {

std::string combo_text(KeyCombo combo) {
  return std::to_string(combo.modifiers) + "+" + std::to_string(combo.key);
}

}  // namespace

void FakeKeyGrabSource::hold_elsewhere(KeyCombo combo) {
  std::lock_guard lock(mutex_);
  held_elsewhere_.insert({combo.modifiers, combo.key});
}

void FakeKeyGrabSource::release_elsewhere(KeyCombo combo) {
  std::lock_guard lock(mutex_);
  held_elsewhere_.erase({combo.modifiers, combo.key});
}

void FakeKeyGrabSource::remove_key(std::uint32_t vk) {
  std::lock_guard lock(mutex_);
  missing_keys_.insert(vk);
}

void FakeKeyGrabSource::fail_run(std::string error) {
  std::lock_guard lock(mutex_);
  run_error_ = std::move(error);
}

void FakeKeyGrabSource::push_key(GrabbedKey key) {
  std::lock_guard lock(mutex_);
  keys_.push_back(key);
  changed_.notify_all();
}

void FakeKeyGrabSource::wait_until_idle() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return (keys_.empty() && !handling_) || stopped_; });
}

std::map<int, KeyCombo> FakeKeyGrabSource::grabbed() const {
  std::lock_guard lock(mutex_);
  return grabbed_;
}

std::vector<std::string> FakeKeyGrabSource::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void FakeKeyGrabSource::clear_calls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

Status FakeKeyGrabSource::run(const KeyGrabHandlers& handlers) {
  {
    std::lock_guard lock(mutex_);
    if (run_error_) return fail(*run_error_);
  }
  if (handlers.ready) handlers.ready();
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopped_ || wakes_ > 0 || !keys_.empty(); });
    if (stopped_) break;
    if (wakes_ > 0) {
      wakes_ = 0;
      lock.unlock();
      if (handlers.wake) handlers.wake();
      lock.lock();
      continue;
    }
    GrabbedKey key = keys_.front();
    keys_.pop_front();
    handling_ = true;
    lock.unlock();
    if (handlers.key) handlers.key(key);
    lock.lock();
    handling_ = false;
    changed_.notify_all();
  }
  grabbed_.clear();
  changed_.notify_all();
  return ok_status();
}

bool FakeKeyGrabSource::grab(int id, KeyCombo combo) {
  std::lock_guard lock(mutex_);
  if (held_elsewhere_.count({combo.modifiers, combo.key}) || missing_keys_.count(combo.key)) {
    calls_.push_back("grab " + std::to_string(id) + " " + combo_text(combo) + " refused");
    return false;
  }
  grabbed_[id] = combo;
  calls_.push_back("grab " + std::to_string(id) + " " + combo_text(combo));
  return true;
}

void FakeKeyGrabSource::ungrab(int id) {
  std::lock_guard lock(mutex_);
  grabbed_.erase(id);
  calls_.push_back("ungrab " + std::to_string(id));
}

void FakeKeyGrabSource::wake() {
  std::lock_guard lock(mutex_);
  ++wakes_;
  changed_.notify_all();
}

void FakeKeyGrabSource::stop() {
  std::lock_guard lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

}  // namespace nolu::platform
