// Sends KEYS key taps and CLICKS left-button clicks per second through XTest
// for SECONDS seconds, evenly spread, and prints how many of each it sent.
// A host tool of measure_pet_idle.sh, built by it.
//   input_soak SECONDS KEYS_PER_SECOND CLICKS_PER_SECOND
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

void sleep_until(const timespec& deadline) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
  }
}

void advance(timespec& t, long ns) {
  t.tv_nsec += ns;
  while (t.tv_nsec >= 1'000'000'000L) {
    t.tv_nsec -= 1'000'000'000L;
    ++t.tv_sec;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s SECONDS KEYS_PER_SECOND CLICKS_PER_SECOND\n", argv[0]);
    return 2;
  }
  const long seconds = std::atol(argv[1]);
  const long keys = std::atol(argv[2]);
  const long clicks = std::atol(argv[3]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  const KeyCode key = XKeysymToKeycode(display, XStringToKeysym("z"));
  const long slots = keys + clicks;
  if (slots <= 0) return 0;
  const long slot_ns = 1'000'000'000L / slots;
  long sent_keys = 0;
  long sent_clicks = 0;
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (long s = 0; s < seconds; ++s) {
    for (long i = 0; i < slots; ++i) {
      sleep_until(next);
      advance(next, slot_ns);
      if (i < keys) {
        XTestFakeKeyEvent(display, key, True, CurrentTime);
        XTestFakeKeyEvent(display, key, False, CurrentTime);
        ++sent_keys;
      } else {
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        ++sent_clicks;
      }
      XFlush(display);
    }
  }
  XSync(display, False);
  XCloseDisplay(display);
  std::printf("%ld %ld\n", sent_keys, sent_clicks);
  return 0;
}
