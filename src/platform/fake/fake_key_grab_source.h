#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/key_grab_source.h"

namespace nolu::platform {

/// A desktop's key grabs for tests: combinations another program holds and
/// keys the keyboard lacks refuse a grab; key events pushed by the test are
/// delivered on the thread in `run`, as are wake-ups, until `stop`.
class FakeKeyGrabSource : public KeyGrabSource {
 public:
  /// Combinations other programs hold: a grab of one of them fails.
  void hold_elsewhere(KeyCombo combo);
  void release_elsewhere(KeyCombo combo);
  /// Virtual-key codes this keyboard has no key for.
  void remove_key(std::uint32_t vk);
  /// `run` fails at once with this text instead of connecting.
  void fail_run(std::string error);

  /// Queues a key event for the thread in `run`.
  void push_key(GrabbedKey key);
  /// Blocks until every pushed key event has been handled.
  void wait_until_idle();

  /// What is grabbed now, by id.
  std::map<int, KeyCombo> grabbed() const;
  /// Every grab and ungrab so far: "grab 5007 0+118", "ungrab 5007", failures marked "refused".
  std::vector<std::string> calls() const;
  void clear_calls();

  Status run(const KeyGrabHandlers& handlers) override;
  bool grab(int id, KeyCombo combo) override;
  void ungrab(int id) override;
  void wake() override;
  void stop() override;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::pair<std::uint32_t, std::uint32_t>> held_elsewhere_;
  std::set<std::uint32_t> missing_keys_;
  std::optional<std::string> run_error_;
  std::deque<GrabbedKey> keys_;
  bool handling_ = false;
  int wakes_ = 0;
  bool stopped_ = false;
  std::map<int, KeyCombo> grabbed_;
  std::vector<std::string> calls_;
};

}  // namespace nolu::platform
