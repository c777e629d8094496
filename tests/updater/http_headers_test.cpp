#include "updater/http_headers.h"

#include <string>

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

struct HeaderCase {
  std::string name;
  std::string value;
  const char* error;  // nullptr: accepted
};

class HeaderRules : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderRules, checks_the_name_first_then_the_value) {
  HeaderMap headers;
  const Status status = insert_header(headers, GetParam().name, GetParam().value);
  if (GetParam().error) {
    ASSERT_FALSE(status.ok());
    EXPECT_EQ(status.error(), GetParam().error);
    EXPECT_TRUE(headers.entries.empty());
  } else {
    EXPECT_TRUE(status.ok()) << status.error();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderRules,
    testing::Values(HeaderCase{"X-Trace", "1", nullptr}, HeaderCase{"accept", "", nullptr},
                    HeaderCase{"!#$%&'*+-.^_`|~09az", "v", nullptr}, HeaderCase{"X-Tab", "a\tb", nullptr},
                    HeaderCase{"X-Utf8", "caf\xc3\xa9 \xe6\x9b\xb4", nullptr},
                    HeaderCase{std::string(65535, 'a'), "v", nullptr},
                    HeaderCase{"", "v", "invalid HTTP header name"},
                    HeaderCase{"X Trace", "v", "invalid HTTP header name"},
                    HeaderCase{"X:Trace", "v", "invalid HTTP header name"},
                    HeaderCase{"X-\xc3\xa9", "v", "invalid HTTP header name"},
                    HeaderCase{std::string(65536, 'a'), "v", "invalid HTTP header name"},
                    HeaderCase{"X Trace", "a\nb", "invalid HTTP header name"},
                    HeaderCase{"X-Trace", "a\nb", "failed to parse header value"},
                    HeaderCase{"X-Trace", "a\rb", "failed to parse header value"},
                    HeaderCase{"X-Trace", std::string("a\0b", 3), "failed to parse header value"},
                    HeaderCase{"X-Trace", "a\x7f", "failed to parse header value"},
                    HeaderCase{"X-Trace", "\x08", "failed to parse header value"}));

TEST(HeaderMap, insert_keeps_names_in_lower_case_and_the_last_value) {
  HeaderMap headers;
  ASSERT_TRUE(insert_header(headers, "X-Trace", "1").ok());
  ASSERT_TRUE(insert_header(headers, "Accept", "text/plain").ok());
  ASSERT_TRUE(append_header(headers, "x-trace", "extra").ok());
  ASSERT_TRUE(insert_header(headers, "x-TRACE", "2").ok());
  EXPECT_EQ(headers.entries, (Entries{{"x-trace", "2"}, {"accept", "text/plain"}}));
}

TEST(HeaderMap, append_keeps_every_value_in_order) {
  HeaderMap headers;
  ASSERT_TRUE(append_header(headers, "X-A", "1").ok());
  ASSERT_TRUE(append_header(headers, "x-a", "2").ok());
  EXPECT_EQ(headers.entries, (Entries{{"x-a", "1"}, {"x-a", "2"}}));
  EXPECT_EQ(append_header(headers, "x-a", "\n").error(), "failed to parse header value");
}

TEST(HeaderMap, finds_a_name_in_any_letter_case) {
  HeaderMap headers;
  ASSERT_TRUE(insert_header(headers, "Accept", "*/*").ok());
  EXPECT_TRUE(has_header(headers, "ACCEPT"));
  EXPECT_TRUE(has_header(headers, "accept"));
  EXPECT_FALSE(has_header(headers, "accept-encoding"));
}

TEST(HeaderMap, refuses_more_entries_than_it_holds) {
  HeaderMap headers;
  for (std::size_t i = 0; i < kMaxHeaderEntries; ++i) {
    ASSERT_TRUE(append_header(headers, "x-many", "v").ok());
  }
  EXPECT_FALSE(append_header(headers, "x-many", "v").ok());
  EXPECT_FALSE(insert_header(headers, "x-other", "v").ok());
  EXPECT_TRUE(insert_header(headers, "x-many", "one").ok());  // replacing shrinks the map
  EXPECT_EQ(headers.entries, (Entries{{"x-many", "one"}}));
}

}  // namespace
}  // namespace nolu::updater
