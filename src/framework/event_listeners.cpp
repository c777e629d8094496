#include "framework/event_listeners.h"

#include <stdexcept>

namespace nolu::framework {
namespace {

void drop_count(std::map<std::string, std::size_t, std::less<>>& counts, const std::string& event) {
  auto count = counts.find(event);
  if (count != counts.end() && --count->second == 0) counts.erase(count);
}

}  // namespace

Status EventListeners::add(const std::string& label, const std::string& event, std::int64_t id) {
  std::lock_guard lock(mutex_);
  WindowListeners& window = by_window_[label];
  if (window.events.size() >= kMaxListenersPerWindow && !window.events.contains(id))
    return fail("window " + label + " holds " + std::to_string(kMaxListenersPerWindow) +
                " listeners, the most a page may register; unlisten some first");
  auto [it, added] = window.events.try_emplace(id, event);
  if (!added) {
    if (it->second == event) return ok_status();
    drop_count(window.counts, it->second);
    it->second = event;
  }
  ++window.counts[event];
  return ok_status();
}

void EventListeners::listen(const std::string& label, const std::string& event, std::int64_t id) {
  if (Status added = add(label, event, id); !added) throw std::length_error(added.error());
}

void EventListeners::unlisten(const std::string& label, std::int64_t id) {
  std::lock_guard lock(mutex_);
  auto window = by_window_.find(label);
  if (window == by_window_.end()) return;
  auto registration = window->second.events.find(id);
  if (registration == window->second.events.end()) return;
  drop_count(window->second.counts, registration->second);
  window->second.events.erase(registration);
  if (window->second.events.empty()) by_window_.erase(window);
}

void EventListeners::forget_window(const std::string& label) {
  std::lock_guard lock(mutex_);
  by_window_.erase(label);
}

bool EventListeners::is_listening(const std::string& label, const std::string& event) const {
  std::lock_guard lock(mutex_);
  auto window = by_window_.find(label);
  return window != by_window_.end() && window->second.counts.contains(event);
}

std::vector<std::string> EventListeners::listeners_of(const std::string& event) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> labels;
  for (const auto& [label, window] : by_window_)
    if (window.counts.contains(event)) labels.push_back(label);
  return labels;
}

}  // namespace nolu::framework
