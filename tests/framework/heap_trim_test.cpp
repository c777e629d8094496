#include "framework/heap_trim.h"

#include <gtest/gtest.h>

namespace nolu::framework {
namespace {

struct TunablesCase {
  std::optional<std::string_view> current;
  std::string expected;
};

TEST(HeapTrim, adds_its_limit_and_keeps_what_the_user_set) {
  const TunablesCase cases[] = {
      {std::nullopt, "glibc.malloc.mmap_threshold=131072"},
      {"", "glibc.malloc.mmap_threshold=131072"},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=131072"},
      // The user's own limit wins, wherever it stands.
      {"glibc.malloc.mmap_threshold=4096", "glibc.malloc.mmap_threshold=4096"},
      {"glibc.malloc.tcache_count=0:glibc.malloc.mmap_threshold=1048576",
       "glibc.malloc.tcache_count=0:glibc.malloc.mmap_threshold=1048576"},
      // A longer name that only begins like ours is another setting.
      {"glibc.malloc.mmap_threshold_x=1", "glibc.malloc.mmap_threshold_x=1:glibc.malloc.mmap_threshold=131072"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tunables_with_trimmed_heaps(c.current), c.expected) << c.current.value_or("(unset)");
}

}  // namespace
}  // namespace nolu::framework
