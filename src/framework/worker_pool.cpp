#include "framework/worker_pool.h"

#include <cstdio>
#include <exception>
#include <optional>

namespace nolu::framework {

namespace {

using DocumentKey = std::pair<std::string, std::uint64_t>;
// Whose queue a task waits in: a window's label, or none for the program's own.
using Owner = std::optional<std::string>;

struct OwnerQueue {
  std::deque<std::function<void()>> waiting;
  std::size_t running = 0;
};

}  // namespace

struct WorkerPoolState {
  std::mutex mutex;
  std::condition_variable wake;               // workers: a task or the stop
  std::condition_variable settled;            // stop: a worker has ended
  OwnerQueue program;                         // the program's own tasks
  std::map<std::string, OwnerQueue> windows;  // per window label, while it has tasks waiting or running
  std::deque<Owner> turns;                    // the owners with waiting tasks, the next to be served first
  std::map<DocumentKey, std::size_t> document_tasks;  // waiting or running, per calling document
  std::size_t window_share = 1;
  bool stopping = false;
  std::size_t live_workers = 0;
};

namespace {

// A document's share of the queue, held by its task until the task has run or was dropped.
class DocumentSlot {
 public:
  DocumentSlot(std::shared_ptr<WorkerPoolState> state, DocumentKey key)
      : state_(std::move(state)), key_(std::move(key)) {}
  DocumentSlot(const DocumentSlot&) = delete;
  DocumentSlot& operator=(const DocumentSlot&) = delete;
  ~DocumentSlot() {
    std::lock_guard lock(state_->mutex);
    auto found = state_->document_tasks.find(key_);
    if (found != state_->document_tasks.end() && --found->second == 0) state_->document_tasks.erase(found);
  }

 private:
  std::shared_ptr<WorkerPoolState> state_;
  DocumentKey key_;
};

struct Taken {
  Owner owner;
  std::function<void()> task;
};

OwnerQueue& queue_of(WorkerPoolState& state, const Owner& owner) {
  return owner ? state.windows[*owner] : state.program;
}

bool queue_locked(WorkerPoolState& state, const Owner& owner, std::function<void()> task) {
  if (state.stopping) return false;
  OwnerQueue& queue = queue_of(state, owner);
  if (queue.waiting.empty()) state.turns.push_back(owner);
  queue.waiting.push_back(std::move(task));
  return true;
}

// The first owner in line that may run one more task gives its next one and goes to the back
// of the line; a window already running its share keeps its place.
std::optional<Taken> take_next_locked(WorkerPoolState& state) {
  for (auto turn = state.turns.begin(); turn != state.turns.end(); ++turn) {
    OwnerQueue& queue = queue_of(state, *turn);
    if (*turn && queue.running >= state.window_share) continue;
    Taken taken{std::move(*turn), std::move(queue.waiting.front())};
    queue.waiting.pop_front();
    ++queue.running;
    state.turns.erase(turn);
    if (!queue.waiting.empty()) state.turns.push_back(taken.owner);
    return taken;
  }
  return std::nullopt;
}

void finish_locked(WorkerPoolState& state, const Owner& owner) {
  OwnerQueue& queue = queue_of(state, owner);
  --queue.running;
  if (owner && queue.running == 0 && queue.waiting.empty()) state.windows.erase(*owner);
}

void worker_loop(const std::shared_ptr<WorkerPoolState>& state) {
  for (;;) {
    std::optional<Taken> taken;
    {
      std::unique_lock lock(state->mutex);
      state->wake.wait(lock, [&] { return state->stopping || (taken = take_next_locked(*state)); });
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
    // Its captures go first, outside the lock (the document slot takes it). A task that its
    // window's share held back may run now: this worker, free again, looks first.
    taken->task = nullptr;
    std::lock_guard lock(state->mutex);
    finish_locked(*state, taken->owner);
  }
}

}  // namespace

WorkerPool::WorkerPool(std::size_t threads, std::size_t document_limit, std::string name)
    : shared_(std::make_shared<WorkerPoolState>()), document_limit_(document_limit), name_(std::move(name)) {
  if (threads == 0) threads = 1;
  shared_->live_workers = threads;
  shared_->window_share = window_share(threads);
  // Each worker holds the shared state, so one left running past `stop` never outlives what it uses.
  for (std::size_t i = 0; i < threads; ++i)
    threads_.emplace_back([shared = shared_] { worker_loop(shared); });
}

WorkerPool::~WorkerPool() {
  if (!stopped_) (void)stop(kDefaultStopBound);
}

bool WorkerPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(shared_->mutex);
    if (!queue_locked(*shared_, std::nullopt, std::move(task))) return false;
  }
  shared_->wake.notify_one();
  return true;
}

Status WorkerPool::spawn_for(const CallingDocument& caller, std::function<void()> task) {
  DocumentKey key{caller.window_label, caller.document};
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) return fail(name_ + " has stopped");
    std::size_t& count = shared_->document_tasks[key];
    if (count >= document_limit_) {
      if (count == 0) shared_->document_tasks.erase(key);
      return fail("this page already has " + std::to_string(document_limit_) +
                  " calls waiting or running on " + name_);
    }
    ++count;
    // The slot gives the share back when the task is done with or dropped, whichever comes.
    auto slot = std::make_shared<DocumentSlot>(shared_, std::move(key));
    (void)queue_locked(*shared_, caller.window_label,
                       [slot = std::move(slot), task = std::move(task)] { task(); });
  }
  shared_->wake.notify_one();
  return ok_status();
}

void WorkerPool::close() {
  std::vector<std::deque<std::function<void()>>> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.push_back(std::exchange(shared_->program.waiting, {}));
    for (auto& [label, queue] : shared_->windows) dropped.push_back(std::exchange(queue.waiting, {}));
    shared_->turns.clear();
  }
  shared_->wake.notify_all();
  // Dropped outside the lock: a task's captures (a command's responder) may answer on
  // destruction, and its document slot takes the lock.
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
