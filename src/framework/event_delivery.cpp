// Events to the pages: batches from other threads, the batch held in a burst,
// and the events pages emit to native listeners.

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "framework/app_core.h"
#include "framework/app_handle.h"
#include "framework/bridge.h"
#include "framework/json_text.h"
#include "framework/web_window.h"

namespace nolu::framework {

namespace {

void send_to_pages(AppCore& core, const std::vector<QueuedEvent>& batch) {
  const auto listening = [&core](const std::string& label, const std::string& name) {
    return core.listeners.is_listening(label, name);
  };
  for (const WindowEvents& share : events_by_window(batch, listening)) {
    WebWindow* window = core.find_window(share.label);
    if (!window) continue;
    if (share.events.size() == 1) {
      const QueuedEvent& event = *share.events.front();
      emit window->bridge()->eventDelivered(QString::fromStdString(event.name),
                                            QString::fromStdString(event.payload_json),
                                            QString::fromStdString(event.source));
    } else {
      emit window->bridge()->eventsDelivered(QString::fromStdString(event_batch_json(share.events)));
    }
  }
}

// Under the core's post_mutex: takes the batch out of waiting; false when it was sent already.
bool take_batch_locked(AppCore& core, const std::shared_ptr<EventBatch>& batch) {
  if (batch->sent) return false;
  batch->sent = true;
  if (core.open_events == batch) core.open_events.reset();
  if (core.held_events == batch) core.held_events.reset();
  return true;
}

std::function<void()> batch_sender(const std::shared_ptr<AppCore>& core, std::shared_ptr<EventBatch> batch) {
  return [core, batch = std::move(batch)] {
    {
      std::lock_guard taken(core->post_mutex);
      if (!take_batch_locked(*core, batch)) return;
    }
    send_to_pages(*core, batch->events);
  };
}

void invoke_on_main(QCoreApplication* app, std::function<void()> work) {
  QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

// Under the core's post_mutex. A batch waiting out its hold is sent before
// the work, so that no event is overtaken by work posted after it.
Status post_to_main_locked(AppCore& core, std::function<void()> work) {
  QCoreApplication* app = QCoreApplication::instance();
  if (core.loop_ended || !app) return fail("the event loop has ended");
  if (core.held_events) {
    std::shared_ptr<EventBatch> held = std::move(core.held_events);
    invoke_on_main(app, batch_sender(core.self.lock(), std::move(held)));
    ++core.posted;
  }
  invoke_on_main(app, std::move(work));
  ++core.posted;
  return ok_status();
}

// On the main thread: a batch waiting out its hold goes before an event sent now.
void send_held_events(AppCore& core) {
  std::shared_ptr<EventBatch> held;
  {
    std::lock_guard lock(core.post_mutex);
    if (!core.held_events) return;
    held = core.held_events;
    take_batch_locked(core, held);
  }
  send_to_pages(core, held->events);
}

Status deliver_event(const std::shared_ptr<AppCore>& core, std::vector<std::string> labels,
                     const std::string& event, std::string payload_json, std::string source) {
  if (labels.empty()) return ok_status();
  QueuedEvent queued{std::move(labels), event, std::move(payload_json), std::move(source)};
  AppHandle app(core);
  if (app.on_main_thread()) {
    send_held_events(*core);
    send_to_pages(*core, {std::move(queued)});
    return ok_status();
  }
  std::lock_guard lock(core->post_mutex);
  const bool burst = note_event_arrival(core->event_burst, std::chrono::steady_clock::now());
  // Joins the waiting batch only when nothing was posted after it, so that
  // no event overtakes work posted before it.
  if (core->open_events && core->posted == core->open_events_posted && !core->loop_ended) {
    core->open_events->events.push_back(std::move(queued));
    return ok_status();
  }
  auto batch = std::make_shared<EventBatch>();
  batch->events.push_back(std::move(queued));
  std::function<void()> send = batch_sender(core, batch);
  // In a burst the batch waits on the main thread for the events of the next
  // few milliseconds; outside one it goes in the main thread's next turn.
  if (burst)
    send = [send = std::move(send)] {
      QTimer::singleShot(kEventBurstPace.hold, Qt::PreciseTimer, QCoreApplication::instance(), send);
    };
  Status posted = post_to_main_locked(*core, std::move(send));
  if (!posted) return posted;
  core->open_events = batch;
  core->open_events_posted = core->posted;
  if (burst) core->held_events = std::move(batch);
  return ok_status();
}

}  // namespace

Status AppHandle::post_to_main(std::function<void()> work) const {
  std::lock_guard lock(core_->post_mutex);
  return post_to_main_locked(*core_, std::move(work));
}

Status AppHandle::emit_event(const std::string& event, const nlohmann::json& payload) const {
  return emit_event_text(event, json_text(payload));
}

Status AppHandle::emit_event_text(const std::string& event, std::string payload_json) const {
  return core_->send_event({}, std::nullopt, event, std::move(payload_json));
}

bool AppHandle::is_listening(const std::string& label, const std::string& event) const {
  return core_->listeners.is_listening(label, event);
}

std::uint64_t AppHandle::listen_native(const std::string& from_window, const std::string& event,
                                       std::function<void(const nlohmann::json&)> handler) const {
  std::lock_guard lock(core_->native_listeners_mutex);
  const std::uint64_t id = core_->next_native_listener++;
  core_->native_listeners.push_back({id, event, from_window, std::move(handler)});
  return id;
}

void AppHandle::unlisten_native(std::uint64_t id) const {
  std::lock_guard lock(core_->native_listeners_mutex);
  std::erase_if(core_->native_listeners, [id](const NativeListener& l) { return l.id == id; });
}

Status AppCore::send_event(const std::string& source, const std::optional<std::string>& target,
                           const std::string& event, std::string payload_json) {
  if (!is_valid_event_name(event)) return fail("invalid event name \"" + event + "\"");
  std::vector<std::string> labels;
  if (!target)
    labels = listeners.listeners_of(event);
  else if (listeners.is_listening(*target, event))
    labels = {*target};
  return deliver_event(self.lock(), std::move(labels), event, std::move(payload_json), source);
}

void AppCore::deliver_to_native(const std::string& event, const nlohmann::json& payload) {
  std::vector<std::function<void(const nlohmann::json&)>> handlers;
  {
    std::lock_guard lock(native_listeners_mutex);
    for (const NativeListener& listener : native_listeners)
      if (listener.event == event && listener.from_window == calling_window)
        handlers.push_back(listener.handler);
  }
  // Called without the lock, so a handler may unlisten itself.
  for (const auto& handler : handlers) handler(payload);
}

Status AppHandle::emit_to(const std::string& label, const std::string& event,
                          const nlohmann::json& payload) const {
  return emit_to_text(label, event, json_text(payload));
}

Status AppHandle::emit_to_text(const std::string& label, const std::string& event,
                               std::string payload_json) const {
  return core_->send_event({}, label, event, std::move(payload_json));
}

}  // namespace nolu::framework
