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

/// The queues and workers' count of a pool, shared with its workers.
struct WorkerPoolState;

/// Fixed threads for asynchronous commands and blocking work. A task that
/// throws writes one line to standard error and the worker goes on.
///
/// Each window's tasks (those of all its documents) wait in a queue of their
/// own, in order, and the windows with waiting tasks are served in turn, the
/// program's own tasks as one more. No window runs tasks on every worker: its
/// share is one worker fewer than the pool has, so whatever one window's tasks
/// wait on, a worker is left to the others. The program's own tasks have no
/// such share.
///
/// Two windows whose tasks hang can still hold every worker between them. A
/// pool whose tasks may hang therefore keeps spare workers, which run only the
/// first task of a window that runs nothing here: such a task starts at once
/// unless other windows hold every worker and every spare one. A window runs at
/// most one task on the spare workers at a time, so with as many of them as
/// there are windows whose tasks come here, none waits behind the others'
/// hanging tasks. A task on a spare worker counts in its window's share.
class WorkerPool {
 public:
  /// How long an ending pool waits for its running tasks unless told otherwise.
  static constexpr std::chrono::milliseconds kDefaultStopBound{2000};
  /// How many tasks of one window may wait or run here at once unless told otherwise.
  static constexpr std::size_t kDefaultWindowLimit = 64;

  /// `name` says in a refusal whose queue is full ("the worker pool");
  /// `spare_threads` more threads run only the first task of a window that
  /// runs none (see above).
  explicit WorkerPool(std::size_t threads, std::size_t window_limit = kDefaultWindowLimit,
                      std::string name = "the worker pool", std::size_t spare_threads = 0);
  /// How many tasks of one window may run at once on a pool of `threads` (and its spare ones).
  static std::size_t window_share(std::size_t threads) { return threads > 1 ? threads - 1 : 1; }
  ~WorkerPool();  // stop(kDefaultStopBound) unless stopped before
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  /// Queues a task of the program's own; false once the pool is stopping.
  bool spawn(std::function<void()> task);

  /// Queues a task of a page's call in its window's queue. Refused, with the
  /// reason, while that window already has `window_limit` tasks waiting or
  /// running here, those of its earlier documents included, and once the pool
  /// is stopping: one page cannot fill the queue, however often it attaches.
  Status spawn_for(const CallingDocument& caller, std::function<void()> task);

  /// Drops (unrun) the waiting tasks of the window's documents other than
  /// `current`, which has attached since; their running ones keep their
  /// place in the window's share until they end.
  void drop_earlier_documents(const CallingDocument& current);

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
  std::shared_ptr<WorkerPoolState> shared_;
  std::size_t window_limit_;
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
