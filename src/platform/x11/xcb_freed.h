#pragma once

#include <cstdlib>
#include <utility>

namespace nolu::platform {

/// Owns an xcb reply or event: xcb allocates them with malloc.
template <class T>
struct Freed {
  T* value = nullptr;
  Freed() = default;
  explicit Freed(T* v) : value(v) {}
  ~Freed() { std::free(value); }
  Freed(Freed&& other) noexcept : value(std::exchange(other.value, nullptr)) {}
  Freed& operator=(Freed&& other) noexcept {
    std::swap(value, other.value);
    return *this;
  }
  T* operator->() const { return value; }
  T* get() const { return value; }
  explicit operator bool() const { return value != nullptr; }
};

}  // namespace nolu::platform
