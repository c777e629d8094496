#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/resource_table.h"
#include "base/result.h"

namespace nolu::framework {

/// Which workers run a page's call. The pool also serves every app:// request
/// of every page, so what waits on something outside the program (the
/// network, a child program, another process's lock) goes to workers of its
/// own: however long it waits, it never holds a thread a page needs.
enum class Workers { pool, outside };

/// Fixed threads for asynchronous commands and blocking work. A task that
/// throws writes one line to standard error and the worker goes on.
class WorkerPool {
 public:
  /// How long an ending pool waits for its running tasks unless told otherwise.
  static constexpr std::chrono::milliseconds kDefaultStopBound{2000};
  /// How many tasks of one document may wait or run here at once unless told otherwise.
  static constexpr std::size_t kDefaultDocumentLimit = 64;

  /// `name` says in a refusal whose queue is full ("the worker pool").
  explicit WorkerPool(std::size_t threads, std::size_t document_limit = kDefaultDocumentLimit,
                      std::string name = "the worker pool");
  ~WorkerPool();  // stop(kDefaultStopBound) unless stopped before
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues a task; false once the pool is stopping.
  bool spawn(std::function<void()> task);

  /// Queues a task of a page's call. Refused, with the reason, while that
  /// document already has `document_limit` tasks waiting or running here, and
  /// once the pool is stopping: one page cannot fill the queue.
  Status spawn_for(const CallingDocument& caller, std::function<void()> task);

  /// Takes no more tasks and drops the queued ones (unrun), without waiting.
  void close();

  /// Takes no more tasks, drops the queued ones (unrun) and waits up to
  /// `bound` for the running ones. True when every worker has ended (they are
  /// joined); otherwise the workers still running are left to finish on their
  /// own, and only the pool's own state stays alive for them. A later call
  /// only tells whether they have ended since.
  bool stop(std::chrono::milliseconds bound);

  /// Runs `work` on a worker; the future holds its result, or a task failure
  /// ("task failed: ...") when it threw or could not be queued.
  template <typename F>
  auto run_blocking(F work) -> std::future<Result<std::invoke_result_t<F>>>;

 private:
  using DocumentKey = std::pair<std::string, std::uint64_t>;
  struct Shared {
    std::mutex mutex;
    std::condition_variable wake;     // workers: a task or the stop
    std::condition_variable settled;  // stop: a worker has ended
    std::deque<std::function<void()>> queue;
    std::map<DocumentKey, std::size_t> document_tasks;  // waiting or running, per calling document
    bool stopping = false;
    std::size_t live_workers = 0;
  };
  static void worker_loop(const std::shared_ptr<Shared>& shared);
  bool queue_locked(std::function<void()> task);

  std::shared_ptr<Shared> shared_;
  std::size_t document_limit_;
  std::string name_;
  std::vector<std::thread> threads_;
  bool stopped_ = false;
};

template <typename F>
auto WorkerPool::run_blocking(F work) -> std::future<Result<std::invoke_result_t<F>>> {
  using R = std::invoke_result_t<F>;
  // Answers once: with the work's result, or with a failure when the task is dropped unrun.
  struct Pending {
    std::promise<Result<R>> promise;
    bool answered = false;
    void answer(Result<R> result) {
      answered = true;
      promise.set_value(std::move(result));
    }
    ~Pending() {
      if (!answered) promise.set_value(Result<R>(fail("task failed: the worker pool has stopped")));
    }
  };
  auto pending = std::make_shared<Pending>();
  auto future = pending->promise.get_future();
  spawn([pending, work = std::move(work)]() mutable {
    try {
      pending->answer(Result<R>(work()));
    } catch (const std::exception& e) {
      pending->answer(Result<R>(fail(std::string("task failed: ") + e.what())));
    } catch (...) {
      pending->answer(Result<R>(fail("task failed: unknown exception")));
    }
  });
  return future;
}

}  // namespace nolu::framework
