#pragma once

#include <algorithm>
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

/// The longest time limit a request takes, about 34 years; a longer one is cut to it.
inline constexpr std::uint64_t kMaxLimitMillis = std::uint64_t{1} << 40;

/// The limit in whole milliseconds (a part of one rounds up), at most kMaxLimitMillis, so
/// that no limit overflows the HTTP library's signed millisecond count.
constexpr std::uint64_t limit_millis(const Duration& limit) {
  if (limit.seconds >= kMaxLimitMillis / 1000) return kMaxLimitMillis;
  const std::uint64_t millis = limit.seconds * 1000 + (std::uint64_t{limit.nanoseconds} + 999'999) / 1'000'000;
  return std::min(millis, kMaxLimitMillis);
}

}  // namespace nolu::updater
