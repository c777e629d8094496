#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

namespace nolu::framework {

/// Events from other threads come in a burst while more than `events` of
/// them arrive within `window`. A burst's events wait up to `hold` for the
/// main thread, so that they reach a page a frame's worth at a time: faster
/// than a page can draw (more than 240 a second), a message of the channel
/// each costs the program more than the events themselves.
struct EventBurstPace {
  std::size_t events = 24;
  std::chrono::milliseconds window{100};
  std::chrono::milliseconds hold{16};
};

inline constexpr EventBurstPace kEventBurstPace{};

/// The arrival times of the last `events` events, a ring.
struct EventBurstMeter {
  std::vector<std::chrono::steady_clock::time_point> arrivals;
  std::size_t next = 0;
};

/// Notes an event arriving at `now`; true while events come in a burst.
bool note_event_arrival(EventBurstMeter& meter, std::chrono::steady_clock::time_point now,
                        const EventBurstPace& pace = kEventBurstPace);

}  // namespace nolu::framework
