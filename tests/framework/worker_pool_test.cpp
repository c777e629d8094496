#include "framework/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>

namespace nolu::framework {
namespace {

using namespace std::chrono_literals;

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

TEST(WorkerPool, one_document_cannot_hold_more_than_its_share_of_the_queue) {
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
  // Other documents keep their own share, a reloaded page too, and the program's own tasks have none.
  EXPECT_TRUE(pool.spawn_for(CallingDocument{"panel", 4}, [&ran] { ran++; }));
  EXPECT_TRUE(pool.spawn_for(CallingDocument{"main", 5}, [&ran] { ran++; }));
  EXPECT_TRUE(pool.spawn([&ran] { ran++; }));

  release.set_value();
  // One worker takes the tasks in order: these run after every one above has ended.
  ASSERT_TRUE(pool.run_blocking([] { return 0; }).get());
  EXPECT_EQ(ran, 6);
  // Their share is given back once they have run.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(pool.spawn_for(pet, [&ran] { ran++; })) << i;
  ASSERT_TRUE(pool.run_blocking([] { return 0; }).get());
  EXPECT_EQ(ran, 9);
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
