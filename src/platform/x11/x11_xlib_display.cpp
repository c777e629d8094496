#include "platform/x11/x11_xlib_display.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include <X11/Xlib.h>
#include <X11/Xlibint.h>

namespace nolu::platform {

namespace {

std::mutex g_mutex;
std::vector<Display*> g_quiet;  // under g_mutex: ours and those made quiet
XIOErrorHandler g_previous = nullptr;

bool is_quiet(Display* display) {
  std::lock_guard lock(g_mutex);
  return std::find(g_quiet.begin(), g_quiet.end(), display) != g_quiet.end();
}

// Xlib's I/O error handler is one for the process. On the quiet connections
// it returns, and the connection's own exit handler below keeps the process
// alive; any other connection keeps the handler it had.
int on_io_error(Display* display) {
  if (is_quiet(display)) return 0;
  XIOErrorHandler previous;
  {
    std::lock_guard lock(g_mutex);
    previous = g_previous;
  }
  if (previous) return previous(display);
  return 0;
}

// Once a connection is lost Xlib leaves it no room for a request, and the
// next request a library builds on it (the toolkit's cursors and window
// titles) would be written through a null pointer. On a quiet connection the
// requests go to its buffer instead, which is never sent again: at most the
// smallest buffer Xlib allocates, emptied after every call. The last request
// then names no request (type 0), so none is ever merged into.
xReq g_no_request{};

int drop_requests(Display* display) {
  display->bufptr = display->buffer;
  display->last_req = reinterpret_cast<char*>(&g_no_request);
  return 0;
}

void leave_connection_dead(Display* display, void*) {
  drop_requests(display);
  display->bufmax = display->buffer + BUFSIZE;
  XSetAfterFunction(display, drop_requests);
}

// Another library (the toolkit at its start) may have set its own handler
// since: ours goes back in front of it.
void put_handler_in_front() {
  XIOErrorHandler before = XSetIOErrorHandler(on_io_error);
  if (before == on_io_error) return;
  std::lock_guard lock(g_mutex);
  g_previous = before;
}

}  // namespace

void quiet_x11_display_loss(Display* display) {
  if (!display) return;
  put_handler_in_front();
  XSetIOErrorExitHandler(display, leave_connection_dead, nullptr);
  std::lock_guard lock(g_mutex);
  if (std::find(g_quiet.begin(), g_quiet.end(), display) == g_quiet.end()) g_quiet.push_back(display);
}

Display* open_x11_display(const std::string& name) {
  Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
  if (!display) return nullptr;
  quiet_x11_display_loss(display);
  return display;
}

void close_x11_display(Display* display) {
  if (!display) return;
  XCloseDisplay(display);
  std::lock_guard lock(g_mutex);
  std::erase(g_quiet, display);
}

}  // namespace nolu::platform
