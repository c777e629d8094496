#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

// Small helpers of the xcb backends.
namespace nolu::platform {

/// Owns an xcb reply or event (xcb allocates them with malloc).
template <class T>
struct Freed {
  T* value;
  explicit Freed(T* v) : value(v) {}
  ~Freed() { std::free(value); }
  Freed(const Freed&) = delete;
  Freed& operator=(const Freed&) = delete;
  T* operator->() const { return value; }
  T* get() const { return value; }
  explicit operator bool() const { return value != nullptr; }
};

/// The atom of the name, `XCB_ATOM_NONE` when the server does not answer.
inline xcb_atom_t intern_atom(xcb_connection_t* connection, const char* name) {
  Freed reply(xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
      nullptr));
  return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace nolu::platform
