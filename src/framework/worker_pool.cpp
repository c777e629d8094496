#include "framework/worker_pool.h"

#include <cstdio>
#include <exception>

namespace nolu::framework {

namespace {

// A document's share of the queue, held by its task until the task has run or was dropped.
class DocumentSlot {
 public:
  DocumentSlot(std::mutex& mutex, std::map<std::pair<std::string, std::uint64_t>, std::size_t>& counts,
               std::pair<std::string, std::uint64_t> key, std::shared_ptr<void> keep)
      : mutex_(mutex), counts_(counts), key_(std::move(key)), keep_(std::move(keep)) {}
  DocumentSlot(const DocumentSlot&) = delete;
  DocumentSlot& operator=(const DocumentSlot&) = delete;
  ~DocumentSlot() {
    std::lock_guard lock(mutex_);
    auto found = counts_.find(key_);
    if (found != counts_.end() && --found->second == 0) counts_.erase(found);
  }

 private:
  std::mutex& mutex_;
  std::map<std::pair<std::string, std::uint64_t>, std::size_t>& counts_;
  std::pair<std::string, std::uint64_t> key_;
  std::shared_ptr<void> keep_;  // the pool's shared state, which holds the mutex and the counts
};

}  // namespace

WorkerPool::WorkerPool(std::size_t threads, std::size_t document_limit, std::string name)
    : shared_(std::make_shared<Shared>()), document_limit_(document_limit), name_(std::move(name)) {
  if (threads == 0) threads = 1;
  shared_->live_workers = threads;
  // Each worker holds the shared state, so one left running past `stop` never outlives what it uses.
  for (std::size_t i = 0; i < threads; ++i)
    threads_.emplace_back([shared = shared_] { worker_loop(shared); });
}

WorkerPool::~WorkerPool() {
  if (!stopped_) (void)stop(kDefaultStopBound);
}

bool WorkerPool::queue_locked(std::function<void()> task) {
  if (shared_->stopping) return false;
  shared_->queue.push_back(std::move(task));
  return true;
}

bool WorkerPool::spawn(std::function<void()> task) {
  {
    std::lock_guard lock(shared_->mutex);
    if (!queue_locked(std::move(task))) return false;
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
    auto slot =
        std::make_shared<DocumentSlot>(shared_->mutex, shared_->document_tasks, std::move(key), shared_);
    (void)queue_locked([slot = std::move(slot), task = std::move(task)] { task(); });
  }
  shared_->wake.notify_one();
  return ok_status();
}

void WorkerPool::close() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.swap(shared_->queue);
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

void WorkerPool::worker_loop(const std::shared_ptr<Shared>& shared) {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(shared->mutex);
      shared->wake.wait(lock, [&] { return shared->stopping || !shared->queue.empty(); });
      if (shared->stopping) {
        --shared->live_workers;
        shared->settled.notify_all();
        return;
      }
      task = std::move(shared->queue.front());
      shared->queue.pop_front();
    }
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "[worker] task panicked: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "[worker] task panicked\n");
    }
  }
}

}  // namespace nolu::framework
