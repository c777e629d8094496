#include "platform/fake/fake_input_source.h"

#include <utility>

namespace nolu::platform {

FakeInputSource::FakeInputSource(Script script) : script_(std::move(script)) {}

Status FakeInputSource::grab(const GrabCallback& callback) {
  ++grab_calls_;
  if (script_.grab_error) return fail(*script_.grab_error);
  for (const RawInputEvent& event : script_.events) {
    if (stopped_.load()) break;
    grab_decisions_.push_back(callback(event));
  }
  return ok_status();
}

Status FakeInputSource::listen(const ListenCallback& callback) {
  ++listen_calls_;
  for (const RawInputEvent& event : script_.events) {
    if (stopped_.load()) return ok_status();
    callback(event);
  }
  if (script_.listen_error) return fail(*script_.listen_error);
  return ok_status();
}

void FakeInputSource::stop() { stopped_.store(true); }

}  // namespace nolu::platform
