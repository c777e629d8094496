#include "framework/event_burst.h"

#include <gtest/gtest.h>

namespace nolu::framework {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

const EventBurstPace pace{4, milliseconds(100), milliseconds(16)};

// Notes `count` events `gap` apart from `start`; returns what the last one was told.
bool arrive(EventBurstMeter& meter, steady_clock::time_point& at, int count, milliseconds gap) {
  bool burst = false;
  for (int i = 0; i < count; ++i, at += gap) burst = note_event_arrival(meter, at, pace);
  return burst;
}

TEST(EventBurst, MoreThanThePacesEventsWithinItsWindowAreABurst) {
  struct Case {
    const char* what;
    int count;
    int gap_ms;
    bool burst;
  };
  const Case cases[] = {
      {"four at once are not yet more than four", 4, 0, false},
      {"five at once", 5, 0, true},
      {"five 25 ms apart: the first and the fifth 100 ms apart", 5, 25, true},
      {"five 26 ms apart", 5, 26, false},
      {"a long run 10 ms apart", 200, 10, true},
      {"a long run 30 ms apart, as a typist's keys", 200, 30, false},
  };
  for (const Case& c : cases) {
    EventBurstMeter meter;
    auto at = steady_clock::time_point{} + milliseconds(1000);
    EXPECT_EQ(arrive(meter, at, c.count, milliseconds(c.gap_ms)), c.burst) << c.what;
  }
}

TEST(EventBurst, EndsWithAPauseAndComesBackWithTheRate) {
  EventBurstMeter meter;
  auto at = steady_clock::time_point{} + milliseconds(1000);
  EXPECT_TRUE(arrive(meter, at, 50, milliseconds(2)));
  at += milliseconds(200);
  EXPECT_FALSE(arrive(meter, at, 1, milliseconds(2))) << "the first event after a pause goes at once";
  EXPECT_FALSE(arrive(meter, at, 3, milliseconds(2)));
  EXPECT_TRUE(arrive(meter, at, 1, milliseconds(2))) << "the fifth within the window is a burst again";
}

}  // namespace
}  // namespace nolu::framework
