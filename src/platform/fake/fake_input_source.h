#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/input_source.h"

namespace nolu::platform {

/// A scripted input source for tests: delivers its events in order on the
/// calling thread, then returns (or waits for `stop`, as a live desktop does).
class FakeInputSource : public InputSource {
 public:
  struct Script {
    std::vector<RawInputEvent> events;
    /// Grab mode fails at once with this text (as it does on X11).
    std::optional<std::string> grab_error;
    /// Listen mode fails with this text after delivering the events.
    std::optional<std::string> listen_error;
    /// Listen mode keeps listening after the events until `stop`.
    bool hold_until_stopped = false;
  };

  explicit FakeInputSource(Script script);

  Status grab(const GrabCallback& callback) override;
  Status listen(const ListenCallback& callback) override;
  void stop() override;

  /// The grab callback's answers, one per delivered event.
  const std::vector<bool>& grab_decisions() const { return grab_decisions_; }
  int grab_calls() const { return grab_calls_; }
  int listen_calls() const { return listen_calls_; }
  bool stopped();

 private:
  Script script_;
  std::mutex stop_mutex_;
  std::condition_variable stop_signal_;
  bool stopped_ = false;
  std::vector<bool> grab_decisions_;
  std::atomic<int> grab_calls_{0};
  std::atomic<int> listen_calls_{0};
};

}  // namespace nolu::platform
