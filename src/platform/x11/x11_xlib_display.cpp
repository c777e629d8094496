#include "platform/x11/x11_xlib_display.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <X11/Xlib.h>

namespace nolu::platform {

namespace {

std::mutex g_mutex;
std::vector<Display*> g_ours;  // under g_mutex
XIOErrorHandler g_previous = nullptr;

bool is_ours(Display* display) {
  std::lock_guard lock(g_mutex);
  return std::find(g_ours.begin(), g_ours.end(), display) != g_ours.end();
}

// Xlib's I/O error handler is one for the process. On our connections it
// returns, and the connection's own exit handler below keeps the process
// alive; other connections (the toolkit's) keep the handler they had.
int on_io_error(Display* display) {
  if (is_ours(display)) return 0;
  XIOErrorHandler previous;
  {
    std::lock_guard lock(g_mutex);
    previous = g_previous;
  }
  if (previous) return previous(display);
  return 0;
}

void leave_connection_dead(Display*, void*) {}

// Another library (the toolkit at its start) may have set its own handler
// since: ours goes back in front of it.
void put_handler_in_front() {
  XIOErrorHandler before = XSetIOErrorHandler(on_io_error);
  if (before == on_io_error) return;
  std::lock_guard lock(g_mutex);
  g_previous = before;
}

}  // namespace

Display* open_x11_display(const std::string& name) {
  put_handler_in_front();
  Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (!display) return nullptr;
  XSetIOErrorExitHandler(display, leave_connection_dead, nullptr);
  std::lock_guard lock(g_mutex);
  g_ours.push_back(display);
  return display;
}

void close_x11_display(Display* display) {
  if (!display) return;
  XCloseDisplay(display);
  std::lock_guard lock(g_mutex);
  std::erase(g_ours, display);
}

}  // namespace nolu::platform
