#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include <xcb/xcb.h>

#include "platform/x11/xcb_freed.h"

// Screens and atoms for the xcb backends (the connection itself: x11_connection.h).
namespace nolu::platform {

/// The atom of the name, `XCB_ATOM_NONE` when the server does not answer.
inline xcb_atom_t intern_atom(xcb_connection_t* connection, const char* name) {
  Freed reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

/// The screen of that number on the connection, null when there is none.
inline xcb_screen_t* screen_of(xcb_connection_t* connection, int number) {
  xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
  for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i)
    if (i == number) return it.data;
  return nullptr;
}

}  // namespace nolu::platform
