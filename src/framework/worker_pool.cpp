#include "framework/worker_pool.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

namespace nolu::framework {

namespace {

// Whose queue a task waits in: a window's label, or none for the program's own.
using Owner = std::optional<std::string>;

struct QueuedTask {
  std::uint64_t document = 0;  // the calling page's; 0 for the program's own tasks
  std::function<void()> run;
};

struct OwnerQueue {
  std::deque<QueuedTask> waiting;
  std::size_t running = 0;
};

}  // namespace

struct WorkerPoolState {
  std::mutex mutex;
  std::condition_variable wake;               // the workers: a task or the stop
  std::condition_variable wake_spare;         // the spare workers: a window's first task or the stop
  std::condition_variable settled;            // stop: a worker has ended
  OwnerQueue program;                         // the program's own tasks
  std::map<std::string, OwnerQueue> windows;  // per window label, while it has tasks waiting or running
  std::deque<Owner> turns;                    // the owners with waiting tasks, the next to be served first
  std::size_t window_share = 1;
  bool stopping = false;
  std::size_t live_workers = 0;
};

namespace {

struct Taken {
  Owner owner;
  std::function<void()> task;
};

OwnerQueue& queue_of(WorkerPoolState& state, const Owner& owner) {
  return owner ? state.windows[*owner] : state.program;
}

bool queue_locked(WorkerPoolState& state, const Owner& owner, QueuedTask task) {
  if (state.stopping) return false;
  OwnerQueue& queue = queue_of(state, owner);
  if (queue.waiting.empty()) state.turns.push_back(owner);
  queue.waiting.push_back(std::move(task));
  return true;
}

// Whether a worker may take the owner's next task: a spare one only a window's first running
// one, the others any task but one past the window's share.
bool may_take(const WorkerPoolState& state, const Owner& owner, const OwnerQueue& queue, bool spare) {
  if (spare) return owner && queue.running == 0;
  return !owner || queue.running < state.window_share;
}

// The first owner in line whose next task this worker may take gives it and goes to the back of
// the line; one held back keeps its place.
std::optional<Taken> take_next_locked(WorkerPoolState& state, bool spare) {
  for (auto turn = state.turns.begin(); turn != state.turns.end(); ++turn) {
    OwnerQueue& queue = queue_of(state, *turn);
    if (!may_take(state, *turn, queue, spare)) continue;
    Taken taken{std::move(*turn), std::move(queue.waiting.front().run)};
    queue.waiting.pop_front();
    ++queue.running;
    state.turns.erase(turn);
    if (!queue.waiting.empty()) state.turns.push_back(taken.owner);
    return taken;
  }
  return std::nullopt;
}

void finish_locked(WorkerPoolState& state, const Owner& owner, bool spare) {
  OwnerQueue& queue = queue_of(state, owner);
  --queue.running;
  // The worker that ran it looks for its next task itself, by its own rule; what only the other
  // kind may take now wakes one of those: a window back below its share after a spare worker
  // ran its task, a window's first task once it runs none.
  if (spare) state.wake.notify_one();
  if (owner && queue.running == 0 && !queue.waiting.empty()) state.wake_spare.notify_one();
  if (owner && queue.running == 0 && queue.waiting.empty()) state.windows.erase(*owner);
}

void worker_loop(const std::shared_ptr<WorkerPoolState>& state, bool spare) {
  std::condition_variable& wake = spare ? state->wake_spare : state->wake;
  for (;;) {
    std::optional<Taken> taken;
    {
      std::unique_lock lock(state->mutex);
      wake.wait(lock, [&] { return state->stopping || (taken = take_next_locked(*state, spare)); });
      if (state->stopping) {
        --state->live_workers;
        state->settled.notify_all();
        return;
      }
    }
    try {
      taken->task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[worker] task panicked: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "[worker] task panicked\n");
    }
    // Its captures go first, outside the lock: a command's responder may answer as they go,
    // and the task counts in its window's share until then. A task that its window's share
    // held back may run now: this worker, free again, looks first.
    taken->task = nullptr;
    std::lock_guard lock(state->mutex);
    finish_locked(*state, taken->owner, spare);
  }
}

}  // namespace

WorkerPool::WorkerPool(std::size_t threads, std::size_t window_limit, std::string name,
                       std::size_t spare_threads)
    : shared_(std::make_shared<WorkerPoolState>()), window_limit_(window_limit), name_(std::move(name)) {
  if (threads == 0) threads = 1;
  shared_->live_workers = threads + spare_threads;
  shared_->window_share = window_share(threads);
  // Each worker holds the shared state, so one left running past `stop` never outlives what it uses.
  for (std::size_t i = 0; i < threads + spare_threads; ++i)
    threads_.emplace_back([shared = shared_, spare = i >= threads] { worker_loop(shared, spare); });
}

WorkerPool::~WorkerPool() {
  if (!stopped_) (void)stop(kDefaultStopBound);
}

bool WorkerPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(shared_->mutex);
    if (!queue_locked(*shared_, std::nullopt, QueuedTask{0, std::move(task)})) return false;
  }
  shared_->wake.notify_one();
  return true;
}

Status WorkerPool::spawn_for(const CallingDocument& caller, std::function<void()> task) {
  bool runs_none;
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) return fail(name_ + " has stopped");
    // The window's share, not its document's: a page that attaches again is the same page.
    auto found = shared_->windows.find(caller.window_label);
    const std::size_t held =
        found == shared_->windows.end() ? 0 : found->second.waiting.size() + found->second.running;
    if (held >= window_limit_)
      return fail("this page already has " + std::to_string(window_limit_) + " calls waiting or running on " +
                  name_);
    runs_none = found == shared_->windows.end() || found->second.running == 0;
    (void)queue_locked(*shared_, caller.window_label, QueuedTask{caller.document, std::move(task)});
  }
  shared_->wake.notify_one();
  if (runs_none) shared_->wake_spare.notify_one();
  return ok_status();
}

void WorkerPool::drop_earlier_documents(const CallingDocument& current) {
  std::deque<QueuedTask> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    auto found = shared_->windows.find(current.window_label);
    if (found == shared_->windows.end()) return;
    OwnerQueue& queue = found->second;
    std::deque<QueuedTask> kept;
    for (QueuedTask& task : queue.waiting)
      (task.document == current.document ? kept : dropped).push_back(std::move(task));
    queue.waiting = std::move(kept);
    if (queue.waiting.empty() && !dropped.empty())
      shared_->turns.erase(
          std::find(shared_->turns.begin(), shared_->turns.end(), Owner(current.window_label)));
    if (queue.waiting.empty() && queue.running == 0) shared_->windows.erase(found);
  }
  // Dropped outside the lock, as `close` does.
  dropped.clear();
}

void WorkerPool::close() {
  std::vector<std::deque<QueuedTask>> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.push_back(std::exchange(shared_->program.waiting, {}));
    for (auto& [label, queue] : shared_->windows) dropped.push_back(std::exchange(queue.waiting, {}));
    shared_->turns.clear();
  }
  shared_->wake.notify_all();
  shared_->wake_spare.notify_all();
  // Dropped outside the lock: a task's captures (a command's responder) may answer on
  // destruction, and what answers may call the pool again.
  dropped.clear();
}

bool WorkerPool::stop(std::chrono::milliseconds bound) {
  if (stopped_) {
    std::lock_guard lock(shared_->mutex);
    return shared_->live_workers == 0;
  }
  stopped_ = true;
  close();
  bool all_ended;
  {
    std::unique_lock lock(shared_->mutex);
    all_ended = shared_->settled.wait_for(lock, bound, [this] { return shared_->live_workers == 0; });
  }
  for (auto& thread : threads_) {
    if (!thread.joinable()) continue;
    if (all_ended)
      thread.join();
    else
      thread.detach();
  }
  return all_ended;
}

}  // namespace nolu::framework
