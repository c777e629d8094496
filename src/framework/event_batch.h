#pragma once

#include <functional>
#include <string>
#include <vector>

namespace nolu::framework {

/// An event sent from another thread, waiting for the main thread.
struct QueuedEvent {
  std::vector<std::string> labels;  // the windows it is for
  std::string name;
  std::string payload_json;
  /// The window whose page sent it; empty when the program did.
  std::string source;
};

/// Events from other threads that go to the pages together, once.
struct EventBatch {
  std::vector<QueuedEvent> events;
  bool sent = false;
};

/// One window's share of a batch: its events in the order they were queued.
struct WindowEvents {
  std::string label;
  std::vector<const QueuedEvent*> events;
};

/// Splits a batch by window, keeping each window's order, and leaves out the
/// events a window no longer listens to (`listening(label, name)`); windows
/// come in the order they first appear.
std::vector<WindowEvents> events_by_window(
    const std::vector<QueuedEvent>& batch,
    const std::function<bool(const std::string& label, const std::string& name)>& listening);

/// The text a page receives for several events at once: "[[name, payload], ...]", an event a page
/// sent with its sender's label third: [name, payload, source].
std::string event_batch_json(const std::vector<const QueuedEvent*>& events);

}  // namespace nolu::framework
