#include "framework/managed_records.h"

#include <gtest/gtest.h>

#include "framework/worker_pool.h"

namespace nolu::framework {
namespace {

struct Counter {
  int value;
};
struct Other {
  int value;
};

TEST(ManagedRecords, keeps_the_first_record_of_a_type) {
  ManagedRecords records;
  EXPECT_TRUE(records.manage(std::make_shared<Counter>(Counter{1})));
  EXPECT_FALSE(records.manage(std::make_shared<Counter>(Counter{2})));
  ASSERT_NE(records.state<Counter>(), nullptr);
  EXPECT_EQ(records.state<Counter>()->value, 1);
}

TEST(ManagedRecords, types_are_kept_apart_and_a_missing_type_is_null) {
  ManagedRecords records;
  EXPECT_EQ(records.state<Counter>(), nullptr);
  records.manage(std::make_shared<Other>(Other{7}));
  EXPECT_EQ(records.state<Counter>(), nullptr);
  EXPECT_EQ(records.state<Other>()->value, 7);
}

TEST(ManagedRecords, a_record_is_found_by_its_type_at_run_time) {
  ManagedRecords records;
  EXPECT_EQ(records.find(typeid(Counter)), nullptr);
  auto counter = std::make_shared<Counter>(Counter{3});
  records.manage(counter);
  EXPECT_EQ(records.find(typeid(Counter)), counter);
  EXPECT_EQ(records.find(typeid(Other)), nullptr);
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

TEST(WorkerPool, queued_tasks_finish_before_the_pool_ends) {
  std::atomic<int> done{0};
  {
    WorkerPool pool(1);
    for (int i = 0; i < 50; ++i) pool.spawn([&] { done++; });
  }
  EXPECT_EQ(done.load(), 50);
}

}  // namespace
}  // namespace nolu::framework
