#pragma once

#include <cstdlib>

namespace nolu::platform {

/// Owns an xcb reply or event: xcb allocates them with malloc.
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

}  // namespace nolu::platform
