#pragma once

#include <chrono>
#include <functional>
#include <future>
#include <thread>

// A background thread whose end the orderly shutdown awaits for a bounded time.
namespace nolu {

struct BoundedThread {
  std::thread thread;
  std::shared_future<void> ended;  // ready once the body has returned or thrown
};

/// Runs `body` on a new thread; std::system_error when it cannot be created.
void start_bounded_thread(BoundedThread& running, std::function<void()> body);
/// Joins the thread if it ends within `bound`; otherwise detaches it and answers false.
/// True when no thread runs.
bool join_within(BoundedThread& running, std::chrono::milliseconds bound);

}  // namespace nolu
