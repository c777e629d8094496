#include "lib/core/bounded_thread.h"

#include <memory>

namespace nolu {

void start_bounded_thread(BoundedThread& running, std::function<void()> body) {
  auto ended = std::make_shared<std::promise<void>>();
  std::shared_future<void> ended_future = ended->get_future().share();
  running.thread = std::thread([body = std::move(body), ended] {
    // The body reports its own failures; the end is signalled whatever happened.
    try {
      body();
    } catch (...) {
    }
    ended->set_value();
  });
  running.ended = std::move(ended_future);
}

bool join_within(BoundedThread& running, std::chrono::milliseconds bound) {
  if (!running.thread.joinable()) return true;
  if (running.ended.wait_for(bound) != std::future_status::ready) {
    running.thread.detach();
    return false;
  }
  running.thread.join();
  return true;
}

}  // namespace nolu
