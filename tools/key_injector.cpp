// Presses and releases one key N times through XTest at a fixed rate and
// prints, per press, the wall-clock time (ms, CLOCK_REALTIME) at which the
// press left for the X server. A host tool of measure_input.sh, built by it.
//   key_injector [--own-window] [--hold MS] COUNT INTERVAL_US [KEYSYM_NAME]
// With --own-window the keys are typed into a small window of the injector's
// own that holds the keyboard focus, as when the user types in another
// program; without it they go to whichever window has the focus. With --hold
// each key is held down MS milliseconds, as a typist does; without it the
// release follows the press at once.
#include <X11/Xatom.h>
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

void sleep_until(const timespec& deadline) {
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr) != 0) {
  }
}

void sleep_ms(long ms) {
  timespec pause{ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&pause, nullptr);
}

bool focus_is(Display* display, Window window) {
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus == window;
}

// Maps a window, asks the window manager to activate it and gives it the
// focus; false when it does not hold the focus within 5 s.
bool focus_own_window(Display* display) {
  const Window root = DefaultRootWindow(display);
  XSetWindowAttributes attributes{};
  attributes.event_mask = StructureNotifyMask | FocusChangeMask;
  const Window window = XCreateWindow(display, root, 0, 0, 160, 120, 0, CopyFromParent, InputOutput,
                                      CopyFromParent, CWEventMask, &attributes);
  XStoreName(display, window, "key injector");
  XMapRaised(display, window);
  XEvent event;
  do XWindowEvent(display, window, StructureNotifyMask, &event);
  while (event.type != MapNotify);
  for (int attempt = 0; attempt < 100; ++attempt) {
    XEvent activate{};
    activate.xclient.type = ClientMessage;
    activate.xclient.window = window;
    activate.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    activate.xclient.format = 32;
    activate.xclient.data.l[0] = 2;  // a pager's request: honoured at once
    activate.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &activate);
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    sleep_ms(50);
    if (focus_is(display, window)) {
      sleep_ms(200);  // the focus change reaches every client before the first key
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool own_window = argc > 1 && std::strcmp(argv[1], "--own-window") == 0;
  if (own_window) --argc, ++argv;
  long hold_ms = 0;
  if (argc > 2 && std::strcmp(argv[1], "--hold") == 0) {
    hold_ms = std::atol(argv[2]);
    argc -= 2, argv += 2;
  }
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s [--own-window] [--hold MS] COUNT INTERVAL_US [KEYSYM_NAME]\n", argv[0]);
    return 2;
  }
  const long count = std::atol(argv[1]);
  const long interval_us = std::atol(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "cannot open the display\n");
    return 1;
  }
  if (own_window && !focus_own_window(display)) {
    std::fprintf(stderr, "the injector's window did not get the focus\n");
    return 1;
  }
  const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(argc > 3 ? argv[3] : "a"));
  timespec next{};
  clock_gettime(CLOCK_MONOTONIC, &next);
  for (long i = 0; i < count; ++i) {
    const double sent = now_ms();
    XTestFakeKeyEvent(display, key, True, CurrentTime);
    XFlush(display);
    if (hold_ms > 0) sleep_ms(hold_ms);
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
