#include "platform/x11/x11_connection.h"

#include <cstdlib>
#include <utility>

#include "platform/x11/xcb_reply.h"

namespace nolu::platform {

std::string missing_display_error(const std::string& display_name) {
  const char* shown = display_name.empty() ? std::getenv("DISPLAY") : display_name.c_str();
  return "MissingDisplay(\"" + std::string(shown ? shown : "") + "\")";
}

X11Connection::X11Connection(X11Connection&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      screen_(std::exchange(other.screen_, nullptr)) {}

X11Connection& X11Connection::operator=(X11Connection&& other) noexcept {
  std::swap(connection_, other.connection_);
  std::swap(screen_, other.screen_);
  return *this;
}

X11Connection::~X11Connection() {
  if (connection_) xcb_disconnect(connection_);
}

xcb_connection_t* X11Connection::release() {
  screen_ = nullptr;
  return std::exchange(connection_, nullptr);
}

Result<X11Connection> open_x11_connection(const std::string& display_name) {
  int screen_number = 0;
  // xcb hands back a connection even when it failed; it is disconnected all the same.
  X11Connection opened(xcb_connect(display_name.empty() ? nullptr : display_name.c_str(), &screen_number),
                       nullptr);
  if (xcb_connection_has_error(opened.get())) return fail(missing_display_error(display_name));
  xcb_screen_t* screen = screen_of(opened.get(), screen_number);
  if (!screen) return fail("SetupFailed(\"no screen\")");
  return X11Connection(opened.release(), screen);
}

}  // namespace nolu::platform
