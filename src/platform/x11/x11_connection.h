#pragma once

#include <string>

#include <xcb/xcb.h>

#include "base/result.h"

namespace nolu::platform {

/// The error of a display that cannot be reached, naming it as the user set it.
std::string missing_display_error(const std::string& display_name);

/// An xcb connection and the screen its display name chose; disconnected when
/// it goes, unless handed over.
class X11Connection {
 public:
  X11Connection(xcb_connection_t* connection, xcb_screen_t* screen)
      : connection_(connection), screen_(screen) {}
  X11Connection(X11Connection&& other) noexcept;
  X11Connection& operator=(X11Connection&& other) noexcept;
  X11Connection(const X11Connection&) = delete;
  X11Connection& operator=(const X11Connection&) = delete;
  ~X11Connection();

  xcb_connection_t* get() const { return connection_; }
  xcb_screen_t* screen() const { return screen_; }
  /// Hands the connection over: its new owner disconnects it.
  xcb_connection_t* release();

 private:
  xcb_connection_t* connection_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
};

/// Opens the display (empty: $DISPLAY) and finds its screen. Fails with
/// "MissingDisplay(\"<display as set>\")" when the server cannot be reached or
/// has not that screen, "SetupFailed(\"no screen\")" when it lists none.
Result<X11Connection> open_x11_connection(const std::string& display_name);

}  // namespace nolu::platform
