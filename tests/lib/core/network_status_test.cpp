#include "lib/core/network_status.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace nolu {
namespace {

TEST(NetworkStatus, internet_access_is_full_or_behind_a_captive_portal) {
  using R = NetworkReachability;
  struct Case {
    R reachability;
    bool portal;
    bool access;
  };
  const Case cases[] = {
      {R::online, false, true},        {R::online, true, true},    {R::site, true, true},
      {R::local, true, true},          {R::site, false, false},    {R::local, false, false},
      {R::disconnected, false, false}, {R::unknown, false, false}, {R::unknown, true, false},
      {R::disconnected, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(internet_access_from(c.reachability, c.portal), c.access)
        << static_cast<int>(c.reachability) << " portal=" << c.portal;
  }
}

TEST(NetworkStatus, announces_only_changes_starting_from_no_access) {
  std::atomic<bool> last{false};
  EXPECT_FALSE(network_status_change(last, false));  // the first finding of no access says nothing
  auto up = network_status_change(last, true);
  ASSERT_TRUE(up);
  EXPECT_EQ(up->dump(), R"({"internetAccess":true})");
  EXPECT_FALSE(network_status_change(last, true));
  auto down = network_status_change(last, false);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->dump(), R"({"internetAccess":false})");
}

TEST(NetworkStatus, concurrent_notifications_announce_one_change_once) {
  std::atomic<bool> last{false};
  std::atomic<int> announced{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      if (network_status_change(last, true)) ++announced;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(announced.load(), 1);
}

}  // namespace
}  // namespace nolu
