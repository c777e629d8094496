#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "framework/result.h"

namespace nolu::framework {

/// Fixed threads for asynchronous commands and blocking work. A task that
/// throws writes one line to standard error and the worker goes on.
class WorkerPool {
 public:
  explicit WorkerPool(std::size_t threads);
  ~WorkerPool();  // finishes queued tasks, then joins
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues a task; false once the pool is stopping.
  bool spawn(std::function<void()> task);

  /// Runs `work` on a worker; the future holds its result, or a task failure
  /// ("task failed: ...") when it threw or could not be queued.
  template <typename F>
  auto run_blocking(F work) -> std::future<Result<std::invoke_result_t<F>>>;

 private:
  void worker_loop();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

template <typename F>
auto WorkerPool::run_blocking(F work) -> std::future<Result<std::invoke_result_t<F>>> {
  using R = std::invoke_result_t<F>;
  auto promise = std::make_shared<std::promise<Result<R>>>();
  auto future = promise->get_future();
  bool queued = spawn([promise, work = std::move(work)]() mutable {
    try {
      promise->set_value(Result<R>(work()));
    } catch (const std::exception& e) {
      promise->set_value(Result<R>(fail(std::string("task failed: ") + e.what())));
    } catch (...) {
      promise->set_value(Result<R>(fail("task failed: unknown exception")));
    }
  });
  if (!queued) promise->set_value(Result<R>(fail("task failed: the worker pool has stopped")));
  return future;
}

}  // namespace nolu::framework
