#pragma once

#include <cstdint>
#include <cstring>

#include <xcb/xcb.h>

#include "platform/x11/xcb_freed.h"

// Atoms for the xcb backends.
namespace nolu::platform {

/// The atom of the name, `XCB_ATOM_NONE` when the server does not answer.
inline xcb_atom_t intern_atom(xcb_connection_t* connection, const char* name) {
  Freed reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace nolu::platform
