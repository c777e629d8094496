// Presses and releases one key N times through XTest at a fixed rate and
// prints, per press, the wall-clock time (ms, CLOCK_REALTIME) at which the
// press left for the X server. A host tool of measure_input.sh, built by it.
//   key_injector COUNT INTERVAL_US [KEYSYM_NAME]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

double now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void sleep_until(const timespec& deadline) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s COUNT INTERVAL_US [KEYSYM_NAME]\n", argv[0]);
    return 2;
  }
  const long count = std::atol(argv[1]);
  const long interval_us = std::atol(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(argc > 3 ? argv[3] : "a"));
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (long i = 0; i < count; ++i) {
    const double sent = now_ms();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XFlush(display);
    XTestFakeKeyEvent(display, key, False, CurrentTime);
    XFlush(display);
    std::printf("%.3f\n", sent);
    next.tv_nsec += interval_us * 1000;
    while (next.tv_nsec >= 1000000000L) next.tv_nsec -= 1000000000L, ++next.tv_sec;
    sleep_until(next);
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
