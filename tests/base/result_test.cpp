#include "base/result.h"

#include <memory>
#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace nolu {
namespace {

// An error record of a module's own, as the updater keeps one.
struct Refusal {
  int code = 0;
  std::string why;
  bool operator==(const Refusal&) const = default;
};

TEST(Result, an_error_text_reads_as_its_text) {
  const Result<int> failed = fail("no such key");
  ASSERT_FALSE(failed);
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "no such key");

  const Result<int> found = 7;
  ASSERT_TRUE(found);
  EXPECT_EQ(found.value(), 7);
  EXPECT_TRUE(ok_status().ok());
}

TEST(Result, a_record_of_its_own_is_the_error) {
  Result<std::string, Refusal> refused = Refusal{4, "busy"};
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), (Refusal{4, "busy"}));
  EXPECT_EQ(refused.error().why, "busy");

  const Result<std::string, Refusal> done = std::string("installed");
  ASSERT_TRUE(done);
  EXPECT_EQ(done.value(), "installed");
}

TEST(Result, an_error_record_moves_out) {
  // A record that cannot be copied: taken from a result going away, it is moved.
  struct Held {
    std::unique_ptr<int> detail;
  };
  Result<int, Held> failed = Held{std::make_unique<int>(9)};
  ASSERT_FALSE(failed);
  const Held taken = std::move(failed).error();
  ASSERT_NE(taken.detail, nullptr);
  EXPECT_EQ(*taken.detail, 9);
}

TEST(Result, values_move_out) {
  Result<std::unique_ptr<int>> held = std::make_unique<int>(5);
  ASSERT_TRUE(held);
  std::unique_ptr<int> taken = std::move(held).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 5);
}

}  // namespace
}  // namespace nolu
