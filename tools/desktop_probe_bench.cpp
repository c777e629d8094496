// The X side of one get_main_desktop_safe_area, as often as asked: the docks'
// struts (for the work areas) and the active window's facts (for the probe).
// Prints the time per call (median, p99, microseconds) and the round trips
// to the X server per call. Built and run by tools/measure_desktop_probe.sh.
//   desktop_probe_bench CALLS
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/x11/x11_desktop_source.h"

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::max(1, std::atoi(argv[1])) : 500;
  auto opened = nolu::platform::open_x11_desktop_source();
  if (!opened) {
    std::fprintf(stderr, "cannot read the desktop: %s\n", opened.error().c_str());
    return 1;
  }
  auto source = std::move(opened).value();
  std::vector<double> micros;
  micros.reserve(calls);
  std::size_t strips = 0;
  const std::uint64_t trips_before = source->round_trips();
  for (int i = 0; i < calls; ++i) {
    const auto start = std::chrono::steady_clock::now();
    strips = source->reserved_strips().size();
    (void)source->foreground();
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  const double trips = static_cast<double>(source->round_trips() - trips_before) / calls;
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, static_cast<std::size_t>(q * micros.size()))];
  };
  std::printf(
      "x side: %d calls, median %.0f us, p99 %.0f us, %.1f round trips per call, %zu reserved strips\n",
      calls, at(0.5), at(0.99), trips, strips);
  return 0;
}
