// Counts the changes of a window's bounding shape (the X shape extension's
// ShapeNotify events) for a while; a host tool of measure_uncomposited.sh,
// built by it.
//   shape_change_counter WINDOW_ID SECONDS     prints the count
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

double seconds_now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s WINDOW_ID SECONDS\n", argv[0]);
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  int event_base = 0, error_base = 0;
  if (!display || !XShapeQueryExtension(display, &event_base, &error_base)) {
    std::fprintf(stderr, "no display or no SHAPE extension\n");
    return 1;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  XShapeSelectInput(display, window, ShapeNotifyMask);
  XSync(display, False);
  long changes = 0;
  const double end = seconds_now() + std::atof(argv[2]);
  for (double now = seconds_now(); now < end; now = seconds_now()) {
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    (void)poll(&fd, 1, static_cast<int>((end - now) * 1000) + 1);
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == event_base + ShapeNotify &&
          reinterpret_cast<XShapeEvent*>(&event)->kind == ShapeBounding)
        ++changes;
    }
  }
  std::printf("%ld\n", changes);
  return 0;
}
