#include "framework/event_listeners.h"

namespace nolu::framework {

void EventListeners::listen(const std::string& label, const std::string& event, std::int64_t id) {
  std::lock_guard lock(mutex_);
  by_window_[label][id] = event;
}

void EventListeners::unlisten(const std::string& label, std::int64_t id) {
  std::lock_guard lock(mutex_);
  auto window = by_window_.find(label);
  if (window == by_window_.end()) return;
  window->second.erase(id);
  if (window->second.empty()) by_window_.erase(window);
}

void EventListeners::forget_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  by_window_.erase(label);
}

bool EventListeners::is_listening(const std::string& label, const std::string& event) const {
  std::lock_guard lock(mutex_);
  auto window = by_window_.find(label);
  if (window == by_window_.end()) return false;
  for (const auto& [id, name] : window->second)
    if (name == event) return true;
  return false;
}

std::vector<std::string> EventListeners::listeners_of(const std::string& event) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, ids] : by_window_) {
    for (const auto& [id, name] : ids) {
      if (name == event) {
        labels.push_back(label);
        break;
      }
    }
  }
  return labels;
}

}  // namespace nolu::framework
