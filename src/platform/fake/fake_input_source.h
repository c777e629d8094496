#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "platform/input_source.h"

namespace nolu::platform {

/// A scripted input source for tests: delivers its events in order on the
/// calling thread, then returns.
class FakeInputSource : public InputSource {
 public:
  struct Script {
    std::vector<RawInputEvent> events;
    /// Grab mode fails at once with this text (as it does on X11).
    std::optional<std::string> grab_error;
    /// Listen mode fails with this text after delivering the events.
    std::optional<std::string> listen_error;
  };

  explicit FakeInputSource(Script script);

  Status grab(const GrabCallback& callback) override;
  Status listen(const ListenCallback& callback) override;
  void stop() override;

  /// The grab callback's answers, one per delivered event.
  const std::vector<bool>& grab_decisions() const { return grab_decisions_; }
  int grab_calls() const { return grab_calls_; }
  int listen_calls() const { return listen_calls_; }

 private:
  Script script_;
  std::atomic<bool> stopped_{false};
  std::vector<bool> grab_decisions_;
  int grab_calls_ = 0;
  int listen_calls_ = 0;
};

}  // namespace nolu::platform
