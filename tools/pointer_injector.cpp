// Pointer input through XTest for measure_passthrough.sh, which builds it.
//   pointer_injector click COUNT INTERVAL_US X Y
//       left clicks at X,Y at a fixed rate; prints, per press, the wall-clock
//       time (ms, CLOCK_REALTIME) at which it left for the X server
//   pointer_injector sweep SECONDS X0 Y0 X1 Y1
//       moves the pointer to and fro between the two points, 500 moves a second
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double now_ms() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void advance(timespec& t, long us) {
  t.tv_nsec += us * 1000;
  while (t.tv_nsec >= 1000000000L) t.tv_nsec -= 1000000000L, ++t.tv_sec;
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) != 0) {
  }
}

void move(Display* display, int x, int y) {
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XFlush(display);
}

}  // namespace

int main(int argc, char** argv) {
  const bool click = argc == 6 && std::strcmp(argv[1], "click") == 0;
  const bool sweep = argc == 7 && std::strcmp(argv[1], "sweep") == 0;
  if (!click && !sweep) {
    std::fprintf(stderr, "usage: %s click COUNT INTERVAL_US X Y | sweep SECONDS X0 Y0 X1 Y1\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  if (click) {
    const long count = std::atol(argv[2]), interval_us = std::atol(argv[3]);
    move(display, std::atoi(argv[4]), std::atoi(argv[5]));
    for (long i = 0; i < count; ++i) {
      const double sent = now_ms();
      XTestFakeButtonEvent(display, 1, True, CurrentTime);
      XFlush(display);
      XTestFakeButtonEvent(display, 1, False, CurrentTime);
      XFlush(display);
      std::printf("%.3f\n", sent);
      advance(next, interval_us);
    }
  } else {
    const long steps = std::atol(argv[2]) * 500;
    const int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]), x1 = std::atoi(argv[5]), y1 = std::atoi(argv[6]);
    for (long i = 0; i < steps; ++i) {
      const double t = (i % 200) / 100.0;  // there in 100 moves, back in 100
      const double f = t <= 1 ? t : 2 - t;
      move(display, static_cast<int>(x0 + (x1 - x0) * f), static_cast<int>(y0 + (y1 - y0) * f));
      advance(next, 2000);
    }
  }
  XSync(display, False);
  XCloseDisplay(display);
  return 0;
}
