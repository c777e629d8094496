#include "updater/date_time.h"

#include <cstdlib>

namespace nolu::updater {
namespace {

bool is_leap_year(std::int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::uint8_t days_in_month(std::int32_t year, std::uint8_t month) {
  static constexpr std::uint8_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

std::string padded(std::uint64_t value, std::size_t width) {
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  return digits;
}

// The nanoseconds as nine digits without trailing zeros; "" for zero.
std::string fraction_digits(std::uint32_t nanosecond) {
  std::string digits = padded(nanosecond, 9);
  while (!digits.empty() && digits.back() == '0') digits.pop_back();
  return digits;
}

class DateReader {
 public:
  explicit DateReader(std::string_view text) : text_(text) {}

  Result<DateTime> read() {
    DateTime v;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(4, year, "year") || !literal('-', "after the year") || !digits(2, month, "month") ||
        !literal('-', "after the month") || !digits(2, day, "day")) {
      return Error{error_};
    }
    if (at_ >= text_.size() || (text_[at_] != 'T' && text_[at_] != 't')) {
      return Error{"expected 'T' between the date and the time"};
    }
    ++at_;
    if (!digits(2, hour, "hour") || !literal(':', "after the hour") || !digits(2, minute, "minute") ||
        !literal(':', "after the minute") || !digits(2, second, "second")) {
      return Error{error_};
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      const std::size_t start = at_;
      std::uint32_t nanos = 0;
      while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') {
        if (at_ - start < 9) nanos = nanos * 10 + static_cast<std::uint32_t>(text_[at_] - '0');
        ++at_;
      }
      if (at_ == start) return Error{"expected digits after the decimal point"};
      for (std::size_t n = at_ - start; n < 9; ++n) nanos *= 10;
      v.nanosecond = nanos;
    }
    if (at_ >= text_.size()) return Error{"the UTC offset is missing"};
    if (text_[at_] == 'Z' || text_[at_] == 'z') {
      ++at_;
    } else if (text_[at_] == '+' || text_[at_] == '-') {
      const int sign = text_[at_] == '-' ? -1 : 1;
      ++at_;
      int offset_hour = 0, offset_minute = 0;
      if (!digits(2, offset_hour, "offset hour") || !literal(':', "in the offset") ||
          !digits(2, offset_minute, "offset minute")) {
        return Error{error_};
      }
      if (offset_hour > 23) return Error{"the offset hour is out of range"};
      if (offset_minute > 59) return Error{"the offset minute is out of range"};
      v.offset_seconds = sign * (offset_hour * 3600 + offset_minute * 60);
    } else {
      return Error{"expected 'Z', '+' or '-' for the UTC offset"};
    }
    if (at_ != text_.size()) return Error{"unexpected text after the date-time"};

    if (month < 1 || month > 12) return Error{"the month is out of range"};
    v.year = year;
    v.month = static_cast<std::uint8_t>(month);
    if (day < 1 || day > days_in_month(year, v.month)) return Error{"the day is out of range"};
    if (hour > 23) return Error{"the hour is out of range"};
    if (minute > 59) return Error{"the minute is out of range"};
    if (second == 60) {
      // Only the inserted second at the end of a UTC day exists.
      const int utc_minutes = ((hour * 60 + minute - v.offset_seconds / 60) % 1440 + 1440) % 1440;
      if (utc_minutes != 23 * 60 + 59) return Error{"the second is out of range"};
      second = 59;
      v.nanosecond = 999'999'999;
    } else if (second > 59) {
      return Error{"the second is out of range"};
    }
    v.day = static_cast<std::uint8_t>(day);
    v.hour = static_cast<std::uint8_t>(hour);
    v.minute = static_cast<std::uint8_t>(minute);
    v.second = static_cast<std::uint8_t>(second);
    return v;
  }

 private:
  bool digits(std::size_t count, int& out, const char* what) {
    out = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') {
        error_ = std::string("the ") + what + " is not " + std::to_string(count) + " digits";
        return false;
      }
      out = out * 10 + (text_[at_++] - '0');
    }
    return true;
  }

  bool literal(char c, const char* where) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    error_ = std::string("expected '") + c + "' " + where;
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string error_;
};

}  // namespace

Result<DateTime> parse_rfc3339(std::string_view text) { return DateReader(text).read(); }

Result<std::string> write_rfc3339(const DateTime& v) {
  const std::int32_t offset = std::abs(v.offset_seconds);
  if (v.year < 0 || v.year > 9999 || offset / 3600 >= 24 || offset % 60 != 0) {
    return Error{"Failed to format date"};
  }
  std::string out = padded(static_cast<std::uint64_t>(v.year), 4) + '-' + padded(v.month, 2) + '-' +
                    padded(v.day, 2) + 'T' + padded(v.hour, 2) + ':' + padded(v.minute, 2) + ':' +
                    padded(v.second, 2);
  if (v.nanosecond != 0) out += '.' + fraction_digits(v.nanosecond);
  if (v.offset_seconds == 0) {
    out += 'Z';
  } else {
    out += v.offset_seconds < 0 ? '-' : '+';
    out += padded(static_cast<std::uint64_t>(offset / 3600), 2) + ':' +
           padded(static_cast<std::uint64_t>(offset / 60 % 60), 2);
  }
  return out;
}

std::string write_plain_date_time(const DateTime& v) {
  std::string out;
  const std::uint64_t year = static_cast<std::uint64_t>(std::abs(static_cast<std::int64_t>(v.year)));
  if (v.year < 0) {
    out += '-';
  } else if (v.year > 9999) {
    out += '+';
  }
  out += padded(year, 4) + '-' + padded(v.month, 2) + '-' + padded(v.day, 2) + ' ';
  const std::string fraction = fraction_digits(v.nanosecond);
  out += std::to_string(v.hour) + ':' + padded(v.minute, 2) + ':' + padded(v.second, 2) + '.' +
         (fraction.empty() ? "0" : fraction) + ' ';
  const std::int32_t offset = std::abs(v.offset_seconds);
  out += v.offset_seconds < 0 ? '-' : '+';
  out += padded(static_cast<std::uint64_t>(offset / 3600), 2) + ':' +
         padded(static_cast<std::uint64_t>(offset / 60 % 60), 2) + ':' +
         padded(static_cast<std::uint64_t>(offset % 60), 2);
  return out;
}

}  // namespace nolu::updater
