#include "updater/unicode_trim.h"

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

struct TrimCase {
  const char* input;
  const char* trimmed;
};

class TrimWhiteSpace : public testing::TestWithParam<TrimCase> {};

TEST_P(TrimWhiteSpace, drops_white_space_at_both_ends_only) {
  EXPECT_EQ(trim_white_space(GetParam().input), GetParam().trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TrimWhiteSpace,
    testing::Values(
        TrimCase{"", ""}, TrimCase{"   ", ""}, TrimCase{"https://a/", "https://a/"},
        TrimCase{"  https://a/ \t", "https://a/"}, TrimCase{"\u3000https://a/\u3000", "https://a/"},
        TrimCase{"\t\n\v\f\r \u0085\u00a0\u1680\u2000\u200a\u2028\u2029\u202f\u205f x \u3000\u2001", "x"},
        TrimCase{" a b ", "a b"},
        // Not White_Space: zero-width space, Mongolian vowel separator, byte-order mark.
        TrimCase{"\u200bx\u200b", "\u200bx\u200b"}, TrimCase{"\u180ex", "\u180ex"},
        TrimCase{"\ufeffx", "\ufeffx"},
        // Malformed UTF-8 ends the trimming and is kept.
        TrimCase{" \xe3\x80", "\xe3\x80"}, TrimCase{"\x80 ", "\x80"}));

}  // namespace
}  // namespace nolu::updater
