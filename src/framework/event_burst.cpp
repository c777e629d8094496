#include "framework/event_burst.h"

namespace nolu::framework {

bool note_event_arrival(EventBurstMeter& meter, std::chrono::steady_clock::time_point now,
                        const EventBurstPace& pace) {
  // Now and the `events` arrivals before it: more than `events` in all.
  const std::size_t kept = pace.events;
  if (meter.arrivals.size() < kept) {
    meter.arrivals.push_back(now);
    meter.next = meter.arrivals.size() % kept;
    return false;
  }
  // The oldest of the kept arrivals, replaced by this one.
  const auto oldest = meter.arrivals[meter.next];
  meter.arrivals[meter.next] = now;
  meter.next = (meter.next + 1) % kept;
  return now - oldest <= pace.window;
}

}  // namespace nolu::framework
