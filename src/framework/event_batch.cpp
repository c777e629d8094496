#include "framework/event_batch.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace nolu::framework {

std::vector<WindowEvents> events_by_window(
    const std::vector<QueuedEvent>& batch,
    const std::function<bool(const std::string& label, const std::string& name)>& listening) {
  std::vector<WindowEvents> out;
  for (const QueuedEvent& event : batch) {
    for (const std::string& label : event.labels) {
      if (!listening(label, event.name)) continue;
      auto it = std::find_if(out.begin(), out.end(), [&](const WindowEvents& w) { return w.label == label; });
      if (it == out.end()) it = out.insert(out.end(), WindowEvents{label, {}});
      it->events.push_back(&event);
    }
  }
  return out;
}

std::string event_batch_json(const std::vector<const QueuedEvent*>& events) {
  std::string text = "[";
  for (const QueuedEvent* event : events) {
    if (text.size() > 1) text += ',';
    // The payload is JSON text already; the name is quoted here.
    text += '[' + nlohmann::json(event->name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
            ',' + event->payload_json;
    if (!event->source.empty()) text += ',' + nlohmann::json(event->source).dump();
    text += ']';
  }
  return text + ']';
}

}  // namespace nolu::framework
