#include "framework/worker_pool.h"

#include <cstdio>
#include <exception>

namespace nolu::framework {

WorkerPool::WorkerPool(std::size_t threads) : shared_(std::make_shared<Shared>()) {
  if (threads == 0) threads = 1;
  shared_->live_workers = threads;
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
    if (shared_->stopping) return false;
    shared_->queue.push_back(std::move(task));
  }
  shared_->wake.notify_one();
  return true;
}

bool WorkerPool::stop(std::chrono::milliseconds bound) {
  if (stopped_) {
    std::lock_guard lock(shared_->mutex);
    return shared_->live_workers == 0;
  }
  stopped_ = true;
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped.swap(shared_->queue);
  }
  shared_->wake.notify_all();
  // Dropped outside the lock: a task's captures (a command's responder) may answer on destruction.
  dropped.clear();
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
