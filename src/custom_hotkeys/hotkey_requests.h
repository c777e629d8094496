#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "custom_hotkeys/shortcuts.h"

namespace nolu {

enum class HotkeyRequestMode : std::uint8_t { resume = 0, suspend = 1, apply = 2 };

/// One request to the hotkey thread. The sender presets "unavailable"; the
/// thread leaves no text for success or puts its error text.
struct HotkeyRequest {
  std::optional<std::string> response{"unavailable"};
  std::optional<Shortcuts> config;  // present for an apply
  HotkeyRequestMode mode = HotkeyRequestMode::resume;
};

/// Requests cross to the hotkey thread one at a time, and each sender waits
/// until its request has been handled, so that the request can live in the
/// sender's frame. The hotkey thread never waits for a sender.
class HotkeyRequestQueue {
 public:
  /// Hands the request over and waits for its answer; "unavailable" while no
  /// thread serves the queue, and when the thread stops before handling it.
  std::optional<std::string> send(std::optional<Shortcuts> config, HotkeyRequestMode mode);

  // The hotkey thread's side.

  /// Starts serving; `wake` makes the thread call serve_pending soon.
  void open(std::function<void()> wake);
  /// Handles every waiting request in arrival order.
  void serve_pending(const std::function<void(HotkeyRequest&)>& handle);
  /// Stops serving: waiting senders get their preset "unavailable".
  void close();

 private:
  struct Waiting {
    HotkeyRequest* request;
    bool done = false;
  };
  std::mutex mutex_;
  std::condition_variable answered_;
  bool open_ = false;
  std::function<void()> wake_;
  std::deque<Waiting*> waiting_;
};

/// The process's queue, served by the hotkey thread.
HotkeyRequestQueue& process_hotkey_requests();
/// A request to the process's hotkey thread: no text for success, else the error text.
std::optional<std::string> send_hotkey_request(std::optional<Shortcuts> config, HotkeyRequestMode mode);

}  // namespace nolu
