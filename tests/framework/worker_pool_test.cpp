#include "framework/worker_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace nolu::framework {
namespace {

using namespace std::chrono_literals;

// Polls until the condition holds, for a generous while.
bool eventually(const std::function<bool()>& condition) {
  for (int i = 0; i < 1000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

TEST(WorkerPool, run_blocking_returns_the_result_or_the_task_failure) {
  WorkerPool pool(2);
  EXPECT_EQ(pool.run_blocking([] { return 41 + 1; }).get().value(), 42);
  auto failed = pool.run_blocking([]() -> int { throw std::runtime_error("boom"); }).get();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "task failed: boom");
  // The worker that saw the failure keeps serving.
  EXPECT_EQ(pool.run_blocking([] { return 5; }).get().value(), 5);
}

TEST(WorkerPool, stop_lets_the_running_task_finish_and_drops_the_queued_ones) {
  WorkerPool pool(1);
  std::promise<void> started;
  std::atomic<bool> running_finished{false};
  std::atomic<int> queued_ran{0};
  pool.spawn([&] {
    started.set_value();
    std::this_thread::sleep_for(100ms);
    running_finished = true;
  });
  started.get_future().wait();
  for (int i = 0; i < 10; ++i) pool.spawn([&] { queued_ran++; });
  auto later = pool.run_blocking([] { return 1; });

  EXPECT_TRUE(pool.stop(10s));
  EXPECT_TRUE(running_finished);
  EXPECT_EQ(queued_ran, 0);
  // A dropped call still gets its one answer.
  auto answer = later.get();
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().rfind("task failed: ", 0), 0u) << answer.error();
  EXPECT_FALSE(pool.spawn([] {}));
  EXPECT_EQ(pool.run_blocking([] { return 2; }).get().error(), "task failed: the worker pool has stopped");
}

TEST(WorkerPool, a_task_outliving_the_bound_is_left_to_finish_after_the_pool_is_gone) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto finished = std::make_shared<std::promise<void>>();
  std::future<void> task_finished = finished->get_future();
  {
    WorkerPool pool(2);
    std::promise<void> started;
    pool.spawn([&started, released, finished] {
      started.set_value();
      released.wait();
      finished->set_value();
    });
    started.get_future().wait();
    EXPECT_FALSE(pool.stop(50ms));
    // The idle worker has ended by now; the stuck one is still counted.
    EXPECT_FALSE(pool.stop(0ms));
  }
  release.set_value();
  EXPECT_EQ(task_finished.wait_for(10s), std::future_status::ready);
}

TEST(WorkerPool, one_window_cannot_hold_more_than_its_share_of_the_queue) {
  WorkerPool pool(1, 3, "the transfer queue");
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> ran{0};
  const CallingDocument pet{"main", 4};
  // The one worker is held by the first task of the pet page: running counts as much as waiting.
  ASSERT_TRUE(pool.spawn_for(pet, [released, &ran] {
    released.wait();
    ran++;
  }));
  ASSERT_TRUE(pool.spawn_for(pet, [&ran] { ran++; }));
  ASSERT_TRUE(pool.spawn_for(pet, [&ran] { ran++; }));
  const Status refused = pool.spawn_for(pet, [&ran] { ran++; });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "this page already has 3 calls waiting or running on the transfer queue");
  // The window's next document shares what its earlier one holds; other windows keep their own
  // share, and the program's own tasks have none.
  const Status reloaded = pool.spawn_for(CallingDocument{"main", 5}, [&ran] { ran++; });
  ASSERT_FALSE(reloaded) << "a new document of the pet page got a share of its own";
  EXPECT_EQ(reloaded.error(), refused.error());
  EXPECT_TRUE(pool.spawn_for(CallingDocument{"panel", 4}, [&ran] { ran++; }));
  EXPECT_TRUE(pool.spawn([&ran] { ran++; }));

  release.set_value();
  ASSERT_TRUE(eventually([&] { return ran >= 5; }));
  // The one worker takes this after it is done with the last of them.
  ASSERT_TRUE(pool.run_blocking([] { return 0; }).get());
  // Their share is given back once they have run.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pool.spawn_for(pet, [&ran] { ran++; })) << i;
  ASSERT_TRUE(eventually([&] { return ran >= 8; }));
  EXPECT_EQ(ran, 8);
}

// Tasks that hold their worker until released, counting how many of them run at once.
struct HeldTasks {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int most = 0;
  int finished = 0;
  bool released = false;

  std::function<void()> task() {
    return [this] {
      std::unique_lock lock(mutex);
      most = std::max(most, ++running);
      changed.notify_all();
      changed.wait(lock, [this] { return released; });
      --running;
      ++finished;
      changed.notify_all();
    };
  }
  bool wait_for(const std::function<bool()>& condition) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 10s, condition);
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

// Releases the held tasks before the pool ends, however the test ends.
struct ReleaseAtEnd {
  HeldTasks& held;
  ~ReleaseAtEnd() { held.release(); }
};

// Counts the tasks dropped unrun: their captures go then.
struct DropCount {
  std::shared_ptr<std::atomic<int>> dropped = std::make_shared<std::atomic<int>>(0);
  struct OnDrop {
    std::shared_ptr<std::atomic<int>> count;
    bool ran = false;
    ~OnDrop() {
      if (!ran) (*count)++;
    }
  };
  std::function<void()> task(std::atomic<int>& ran) {
    return [drop = std::make_shared<OnDrop>(dropped), &ran] {
      drop->ran = true;
      ran++;
    };
  }
};

TEST(WorkerPool, a_new_document_drops_what_the_earlier_ones_still_wait_for_and_shares_what_they_run) {
  HeldTasks held;
  DropCount drops;
  WorkerPool pool(1, 3, "the transfer queue");
  ReleaseAtEnd release_at_end{held};
  std::atomic<int> ran{0};
  ASSERT_TRUE(pool.spawn_for(CallingDocument{"main", 4}, held.task()));
  ASSERT_TRUE(held.wait_for([&] { return held.running == 1; }));
  ASSERT_TRUE(pool.spawn_for(CallingDocument{"main", 4}, drops.task(ran)));
  ASSERT_TRUE(pool.spawn_for(CallingDocument{"main", 4}, drops.task(ran)));
  ASSERT_TRUE(pool.spawn_for(CallingDocument{"panel", 2}, drops.task(ran)));

  // The pet page attaches again, twice: the tasks its first document still waits for go unrun, the
  // panel's stay, and the one it runs keeps its place in the window's share.
  pool.drop_earlier_documents(CallingDocument{"main", 5});
  pool.drop_earlier_documents(CallingDocument{"main", 6});
  EXPECT_EQ(*drops.dropped, 2);
  const CallingDocument third{"main", 6};
  EXPECT_TRUE(pool.spawn_for(third, drops.task(ran)));
  EXPECT_TRUE(pool.spawn_for(third, drops.task(ran)));
  const Status refused = pool.spawn_for(third, [&ran] { ran++; });
  ASSERT_FALSE(refused) << "the running task of the earlier document was not counted";
  EXPECT_EQ(refused.error(), "this page already has 3 calls waiting or running on the transfer queue");
  // What the current document queued stays.
  pool.drop_earlier_documents(third);
  EXPECT_EQ(*drops.dropped, 2);

  held.release();
  ASSERT_TRUE(eventually([&] { return ran == 3; })) << "ran: " << ran;
  EXPECT_TRUE(pool.stop(10s));
  EXPECT_EQ(*drops.dropped, 2);
}

TEST(WorkerPool, a_window_whose_tasks_hang_leaves_a_worker_to_the_other_windows) {
  HeldTasks held;
  std::promise<void> answered;
  WorkerPool pool(4, 16, "the transfer queue");
  ReleaseAtEnd release_at_end{held};
  // The about page's transfers hang, and so does the one of its next document.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(pool.spawn_for(CallingDocument{"about", 7}, held.task())) << i;
  ASSERT_TRUE(pool.spawn_for(CallingDocument{"about", 8}, held.task()));
  ASSERT_TRUE(held.wait_for([&] { return held.running >= 3; })) << "running: " << held.running;

  ASSERT_TRUE(pool.spawn_for(CallingDocument{"main", 1}, [&answered] { answered.set_value(); }));
  EXPECT_EQ(answered.get_future().wait_for(10s), std::future_status::ready)
      << "the pet page's task waited behind the about page's hanging ones";
  {
    std::lock_guard lock(held.mutex);
    EXPECT_EQ(held.most, 3) << "one window held every worker";
  }
  held.release();
  EXPECT_TRUE(held.wait_for([&] { return held.finished == 16; })) << "finished: " << held.finished;
}

// However many of its workers the windows whose tasks hang hold, a window running nothing there
// starts its first task at once, while no window runs more than its share.
TEST(WorkerPool, a_window_running_nothing_starts_at_once_whatever_the_other_windows_hold) {
  struct Case {
    const char* what;
    std::size_t threads;
    std::size_t spare;
    std::vector<std::string> hanging;  // windows whose sixteen tasks hang
  };
  const Case cases[] = {
      {"the pet's and the panel's transfers", 4, 4, {"main", "panel"}},
      {"three windows' transfers", 4, 4, {"main", "panel", "about"}},
      {"the pet's transfers on a pool of one", 1, 1, {"main"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::unique_ptr<HeldTasks>> held;  // outlives the pool, whose tasks use it
    for (std::size_t i = 0; i < c.hanging.size(); ++i) held.push_back(std::make_unique<HeldTasks>());
    WorkerPool pool(c.threads, 16, "the transfer queue", c.spare);
    struct ReleaseAll {
      std::vector<std::unique_ptr<HeldTasks>>& held;
      ~ReleaseAll() {
        for (auto& h : held) h->release();
      }
    } release_all{held};
    // Held tasks end only when released: how many run now is the most that ran at once.
    const auto running = [&] {
      std::size_t sum = 0;
      for (auto& h : held) {
        std::lock_guard lock(h->mutex);
        sum += static_cast<std::size_t>(h->running);
      }
      return sum;
    };
    for (std::size_t i = 0; i < c.hanging.size(); ++i)
      for (int t = 0; t < 16; ++t)
        ASSERT_TRUE(pool.spawn_for(CallingDocument{c.hanging[i], 1}, held[i]->task()));
    ASSERT_TRUE(eventually([&] { return running() >= c.threads; })) << "running: " << running();

    std::promise<void> answered;
    ASSERT_TRUE(pool.spawn_for(CallingDocument{"update", 1}, [&answered] { answered.set_value(); }));
    EXPECT_TRUE(answered.get_future().wait_for(10s) == std::future_status::ready)
        << "the update window's first task waited behind the hanging ones";
    for (std::size_t i = 0; i < held.size(); ++i) {
      std::lock_guard lock(held[i]->mutex);
      EXPECT_LE(held[i]->most, static_cast<int>(WorkerPool::window_share(c.threads))) << c.hanging[i];
    }
    EXPECT_LE(running(), c.threads + c.spare);
  }
}

TEST(WorkerPool, windows_with_waiting_tasks_are_served_in_turn) {
  HeldTasks held;
  std::mutex order_mutex;
  std::vector<std::string> order;
  WorkerPool pool(1);
  ReleaseAtEnd release_at_end{held};
  ASSERT_TRUE(pool.spawn(held.task()));
  ASSERT_TRUE(held.wait_for([&] { return held.running == 1; }));
  const auto note = [&](std::string label) {
    return [&order_mutex, &order, label] {
      std::lock_guard lock(order_mutex);
      order.push_back(label);
    };
  };
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pool.spawn_for(CallingDocument{"about", 1}, note("about")));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(pool.spawn_for(CallingDocument{"main", 1}, note("main")));
  ASSERT_TRUE(pool.spawn_for(CallingDocument{"panel", 1}, note("panel")));
  ASSERT_TRUE(pool.spawn(note("program")));

  held.release();
  ASSERT_TRUE(eventually([&] {
    std::lock_guard lock(order_mutex);
    return order.size() == 7;
  }));
  std::lock_guard lock(order_mutex);
  EXPECT_EQ(order, (std::vector<std::string>{"about", "main", "panel", "program", "about", "main", "about"}));
}

TEST(WorkerPool, a_closed_pool_drops_the_queued_calls_at_once_and_refuses_more) {
  WorkerPool pool(1, 2);
  std::promise<void> started, release;
  std::shared_future<void> released = release.get_future().share();
  ASSERT_TRUE(pool.spawn([&started, released] {
    started.set_value();
    released.wait();
  }));
  started.get_future().wait();
  auto answer = std::make_shared<std::atomic<int>>(0);
  // A dropped task's captures go when it is dropped: a command's responder answers then.
  struct OnDrop {
    std::shared_ptr<std::atomic<int>> count;
    ~OnDrop() { (*count)++; }
  };
  ASSERT_TRUE(pool.spawn_for(CallingDocument{"main", 1}, [drop = std::make_shared<OnDrop>(answer)] {}));
  pool.close();
  EXPECT_EQ(*answer, 1);
  const Status refused = pool.spawn_for(CallingDocument{"main", 1}, [] {});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "the worker pool has stopped");
  release.set_value();
  EXPECT_TRUE(pool.stop(10s));
}

}  // namespace
}  // namespace nolu::framework
