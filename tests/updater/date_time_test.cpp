#include "updater/date_time.h"

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

DateTime at(std::int32_t year, int month, int day, int hour, int minute, int second, std::uint32_t nanos,
            std::int32_t offset) {
  return DateTime{year,
                  static_cast<std::uint8_t>(month),
                  static_cast<std::uint8_t>(day),
                  static_cast<std::uint8_t>(hour),
                  static_cast<std::uint8_t>(minute),
                  static_cast<std::uint8_t>(second),
                  nanos,
                  offset};
}

struct ParseCase {
  const char* text;
  bool valid;
  DateTime value = {};
};

class Rfc3339Parse : public testing::TestWithParam<ParseCase> {};

TEST_P(Rfc3339Parse, reads_date_time_with_offset) {
  const auto read = parse_rfc3339(GetParam().text);
  ASSERT_EQ(read.ok(), GetParam().valid) << GetParam().text << (read.ok() ? "" : ": " + read.error());
  if (read.ok()) {
    EXPECT_EQ(read.value(), GetParam().value) << GetParam().text;
  } else {
    EXPECT_FALSE(read.error().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rfc3339Parse,
    testing::Values(
        ParseCase{"2024-05-06T07:08:09Z", true, at(2024, 5, 6, 7, 8, 9, 0, 0)},
        ParseCase{"2024-05-06t07:08:09.5+08:00", true, at(2024, 5, 6, 7, 8, 9, 500'000'000, 8 * 3600)},
        ParseCase{"2026-01-15T08:30:00.123456789123-05:30", true,
                  at(2026, 1, 15, 8, 30, 0, 123'456'789, -(5 * 3600 + 30 * 60))},
        ParseCase{"2024-02-29T00:00:00z", true, at(2024, 2, 29, 0, 0, 0, 0, 0)},
        ParseCase{"2016-12-31T23:59:60Z", true, at(2016, 12, 31, 23, 59, 59, 999'999'999, 0)},
        ParseCase{"2017-01-01T07:59:60+08:00", true, at(2017, 1, 1, 7, 59, 59, 999'999'999, 8 * 3600)},
        ParseCase{"0000-01-01T00:00:00-23:59", true, at(0, 1, 1, 0, 0, 0, 0, -(23 * 3600 + 59 * 60))},
        ParseCase{"", false}, ParseCase{"2024-05-06", false}, ParseCase{"2024-05-06T07:08:09", false},
        ParseCase{"2024-05-06 07:08:09Z", false}, ParseCase{"2023-02-29T00:00:00Z", false},
        ParseCase{"2024-13-01T00:00:00Z", false}, ParseCase{"2024-00-01T00:00:00Z", false},
        ParseCase{"2024-04-31T00:00:00Z", false}, ParseCase{"2024-05-06T24:00:00Z", false},
        ParseCase{"2024-05-06T23:60:00Z", false}, ParseCase{"2024-05-06T12:00:60Z", false},
        ParseCase{"2024-05-06T07:08:09.Z", false}, ParseCase{"2024-05-06T07:08:09+24:00", false},
        ParseCase{"2024-05-06T07:08:09+08:60", false}, ParseCase{"2024-05-06T07:08:09+0800", false},
        ParseCase{"2024-05-06T07:08:09Z ", false}, ParseCase{" 2024-05-06T07:08:09Z", false},
        ParseCase{"24-05-06T07:08:09Z", false}));

struct WriteCase {
  DateTime value;
  const char* rfc3339;  // nullptr: the writer refuses
  const char* plain;
};

class DateWriters : public testing::TestWithParam<WriteCase> {};

TEST_P(DateWriters, write_both_forms) {
  const auto& c = GetParam();
  const auto rfc = write_rfc3339(c.value);
  if (c.rfc3339) {
    ASSERT_TRUE(rfc.ok()) << rfc.error();
    EXPECT_EQ(rfc.value(), c.rfc3339);
  } else {
    ASSERT_FALSE(rfc.ok()) << rfc.value();
    EXPECT_EQ(rfc.error(), "Failed to format date");
  }
  EXPECT_EQ(write_plain_date_time(c.value), c.plain);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DateWriters,
    testing::Values(
        WriteCase{at(2024, 5, 6, 7, 8, 9, 500'000'000, 8 * 3600), "2024-05-06T07:08:09.5+08:00",
                  "2024-05-06 7:08:09.5 +08:00:00"},
        WriteCase{at(2024, 5, 6, 7, 8, 9, 0, 0), "2024-05-06T07:08:09Z", "2024-05-06 7:08:09.0 +00:00:00"},
        WriteCase{at(2026, 1, 15, 8, 30, 0, 0, 0), "2026-01-15T08:30:00Z", "2026-01-15 8:30:00.0 +00:00:00"},
        WriteCase{at(2026, 1, 15, 8, 30, 0, 250'000'000, 8 * 3600), "2026-01-15T08:30:00.25+08:00",
                  "2026-01-15 8:30:00.25 +08:00:00"},
        WriteCase{at(2026, 1, 15, 8, 30, 0, 120'000'000, 0), "2026-01-15T08:30:00.12Z",
                  "2026-01-15 8:30:00.12 +00:00:00"},
        WriteCase{at(2026, 1, 15, 8, 30, 0, 5, 0), "2026-01-15T08:30:00.000000005Z",
                  "2026-01-15 8:30:00.000000005 +00:00:00"},
        WriteCase{at(2026, 1, 15, 8, 30, 0, 5'000'000, 0), "2026-01-15T08:30:00.005Z",
                  "2026-01-15 8:30:00.005 +00:00:00"},
        WriteCase{at(2026, 1, 15, 23, 0, 0, 0, -(5 * 3600 + 30 * 60)), "2026-01-15T23:00:00-05:30",
                  "2026-01-15 23:00:00.0 -05:30:00"},
        WriteCase{at(7, 3, 4, 0, 0, 0, 0, 0), "0007-03-04T00:00:00Z", "0007-03-04 0:00:00.0 +00:00:00"},
        // Out of RFC 3339's range: the plain form still writes them.
        WriteCase{at(10000, 1, 1, 0, 0, 0, 0, 0), nullptr, "+10000-01-01 0:00:00.0 +00:00:00"},
        WriteCase{at(-5, 1, 1, 0, 0, 0, 0, 0), nullptr, "-0005-01-01 0:00:00.0 +00:00:00"},
        WriteCase{at(2026, 1, 1, 0, 0, 0, 0, 24 * 3600), nullptr, "2026-01-01 0:00:00.0 +24:00:00"},
        WriteCase{at(2026, 1, 1, 0, 0, 0, 0, -(3600 + 30)), nullptr, "2026-01-01 0:00:00.0 -01:00:30"}));

}  // namespace
}  // namespace nolu::updater
