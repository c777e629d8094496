#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace nolu::updater {

/// A calendar date and wall-clock time with the UTC offset it was given in.
struct DateTime {
  std::int32_t year = 1970;
  std::uint8_t month = 1;
  std::uint8_t day = 1;
  std::uint8_t hour = 0;
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint32_t nanosecond = 0;
  std::int32_t offset_seconds = 0;  // east of UTC is positive

  bool operator==(const DateTime&) const = default;
};

/// Parses an RFC 3339 date-time with a UTC offset
/// ("2024-05-06T07:08:09.5+08:00"). A leap second (:60) is accepted at 23:59
/// UTC and kept as the last nanosecond of :59.
Result<DateTime> parse_rfc3339(std::string_view text);

/// RFC 3339 text: the fraction only when not zero, without trailing zeros;
/// "Z" for a zero offset. Fails for a year outside 0..9999, an offset of 24
/// hours or more, or an offset with seconds.
Result<std::string> write_rfc3339(const DateTime& value);

/// The plain form "2026-01-15 8:30:00.25 +08:00:00": the hour without a
/// leading zero, the fraction as nine digits less trailing zeros (at least
/// one), and the offset with seconds.
std::string write_plain_date_time(const DateTime& value);

}  // namespace nolu::updater
