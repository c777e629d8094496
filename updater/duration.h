#pragma once

#include <cstdint>

namespace nolu::updater {

/// A time limit: whole seconds and the nanoseconds below one second.
struct Duration {
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;

  static Duration from_millis(std::uint64_t millis) {
    return Duration{millis / 1000, static_cast<std::uint32_t>(millis % 1000) * 1'000'000u};
  }

  bool operator==(const Duration&) const = default;
};

}  // namespace nolu::updater
