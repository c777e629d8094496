#include "app_exit/elapsed_text.h"

#include <gtest/gtest.h>

namespace nolu::app_exit {
namespace {

using std::chrono::nanoseconds;

TEST(ElapsedText, WritesTheLargestUnitWithoutTrailingZeros) {
  const struct {
    long long nanos;
    const char* text;
  } cases[] = {
      {1'250'000'000, "1.25s"},
      {480'000'000, "480ms"},
      {12'000'000'000, "12s"},
      {1'000'000'001, "1.000000001s"},
      {1'500'000, "1.5ms"},
      {999'999, "999.999µs"},
      {2'000, "2µs"},
      {999, "999ns"},
      {0, "0ns"},
  };
  for (const auto& c : cases) EXPECT_EQ(elapsed_text(nanoseconds(c.nanos)), c.text) << c.nanos;
}

}  // namespace
}  // namespace nolu::app_exit
