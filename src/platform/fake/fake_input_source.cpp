#include "platform/fake/fake_input_source.h"

#include <utility>

namespace nolu::platform {

FakeInputSource::FakeInputSource(Script script) : script_(std::move(script)) {}

Status FakeInputSource::grab(const GrabCallback& callback) {
  ++grab_calls_;
  if (script_.grab_error) return fail(*script_.grab_error);
  for (const RawInputEvent& event : script_.events) {
    if (stopped()) break;
    grab_decisions_.push_back(callback(event));
  }
  return ok_status();
}

Status FakeInputSource::listen(const ListenCallback& callback) {
  ++listen_calls_;
  for (const RawInputEvent& event : script_.events) {
    if (stopped()) return ok_status();
    callback(event);
  }
  if (script_.listen_error) return fail(*script_.listen_error);
  if (script_.hold_until_stopped) {
    std::unique_lock lock(stop_mutex_);
    stop_signal_.wait(lock, [this] { return stopped_; });
  }
  return ok_status();
}

void FakeInputSource::stop() {
  {
    std::lock_guard lock(stop_mutex_);
    stopped_ = true;
  }
  stop_signal_.notify_all();
}

bool FakeInputSource::stopped() {
  std::lock_guard lock(stop_mutex_);
  return stopped_;
}

}  // namespace nolu::platform
