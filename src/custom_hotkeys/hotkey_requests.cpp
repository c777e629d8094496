#include "custom_hotkeys/hotkey_requests.h"

namespace nolu {

std::optional<std::string> HotkeyRequestQueue::send(std::optional<Shortcuts> config, HotkeyRequestMode mode) {
  HotkeyRequest request{"unavailable", std::move(config), mode};
  Waiting waiting{&request};
  std::unique_lock lock(mutex_);
  if (!open_) return request.response;
  waiting_.push_back(&waiting);
  wake_();
  answered_.wait(lock, [&] { return waiting.done; });
  return request.response;
}

void HotkeyRequestQueue::open(std::function<void()> wake) {
  std::lock_guard lock(mutex_);
  wake_ = std::move(wake);
  open_ = true;
}

void HotkeyRequestQueue::serve_pending(const std::function<void(HotkeyRequest&)>& handle) {
  for (;;) {
    Waiting* next = nullptr;
    {
      std::lock_guard lock(mutex_);
      if (waiting_.empty()) return;
      next = waiting_.front();
      waiting_.pop_front();
    }
    // Handled without the lock, so that other senders can queue meanwhile.
    handle(*next->request);
    std::lock_guard lock(mutex_);
    next->done = true;
    answered_.notify_all();
  }
}

void HotkeyRequestQueue::close() {
  std::lock_guard lock(mutex_);
  open_ = false;
  wake_ = nullptr;
  for (Waiting* waiting : waiting_) waiting->done = true;
  waiting_.clear();
  answered_.notify_all();
}

HotkeyRequestQueue& process_hotkey_requests() {
  static HotkeyRequestQueue queue;
  return queue;
}

std::optional<std::string> send_hotkey_request(std::optional<Shortcuts> config, HotkeyRequestMode mode) {
  return process_hotkey_requests().send(std::move(config), mode);
}

}  // namespace nolu
