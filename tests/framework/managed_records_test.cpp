#include "framework/managed_records.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace nolu::framework
