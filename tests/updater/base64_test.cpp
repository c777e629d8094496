#include "updater/base64.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

struct DecodeCase {
  const char* input;
  const char* decoded;  // nullptr: refused with `error`
  const char* error = nullptr;
};

class Base64Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Base64Decode, decodes_or_names_the_fault) {
  const auto& c = GetParam();
  const auto result = decode_base64(c.input);
  if (c.decoded) {
    ASSERT_TRUE(result.ok()) << c.input << ": " << result.error();
    EXPECT_EQ(result.value(), c.decoded);
  } else {
    ASSERT_FALSE(result.ok()) << c.input << " was accepted";
    EXPECT_EQ(result.error(), c.error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Base64Decode,
    testing::Values(
        DecodeCase{"", ""}, DecodeCase{"Zg==", "f"}, DecodeCase{"Zm8=", "fo"}, DecodeCase{"Zm9v", "foo"},
        DecodeCase{"Zm9vYg==", "foob"}, DecodeCase{"Zm9vYmFy", "foobar"}, DecodeCase{"+/+/", "\xfb\xff\xbf"},
        // Padding left off, short or long.
        DecodeCase{"Zg", nullptr, "Invalid padding"}, DecodeCase{"Zm8", nullptr, "Invalid padding"},
        DecodeCase{"Zg=", nullptr, "Invalid padding"}, DecodeCase{"Zm9vYg", nullptr, "Invalid padding"},
        // One symbol left over in the last group: the text's length.
        DecodeCase{"Zm9vY", nullptr, "Invalid input length: 5"},
        DecodeCase{"Zm9vYmFyY", nullptr, "Invalid input length: 9"},
        // Bits the data does not use must be zero.
        DecodeCase{"Zh==", nullptr, "Invalid last symbol 104, offset 1."},
        DecodeCase{"Zm9=", nullptr, "Invalid last symbol 57, offset 2."},
        // Characters outside the alphabet, and "=" where no padding may stand.
        DecodeCase{"Zm 9v", nullptr, "Invalid symbol 32, offset 2."},
        DecodeCase{"Zm9v\n", nullptr, "Invalid symbol 10, offset 4."},
        DecodeCase{"Zm9v-w==", nullptr, "Invalid symbol 45, offset 4."},
        DecodeCase{"Z===", nullptr, "Invalid symbol 61, offset 1."},
        DecodeCase{"=", nullptr, "Invalid symbol 61, offset 0."},
        DecodeCase{"Zm=v", nullptr, "Invalid symbol 61, offset 2."},
        DecodeCase{"Zg==Zg==", nullptr, "Invalid symbol 61, offset 2."},
        DecodeCase{"Zg===", nullptr, "Invalid symbol 61, offset 2."},
        DecodeCase{"untrusted comment: x", nullptr, "Invalid symbol 32, offset 9."}));

TEST(Base64, encoding_round_trips_every_length_and_byte) {
  std::vector<std::uint8_t> bytes;
  for (int length = 0; length < 300; ++length) {
    const std::string text = encode_base64(bytes);
    EXPECT_EQ(text.size() % 4, 0u);
    const auto back = decode_base64(text);
    ASSERT_TRUE(back.ok()) << text << ": " << back.error();
    EXPECT_EQ(back.value(), std::string(bytes.begin(), bytes.end()));
    bytes.push_back(static_cast<std::uint8_t>(length * 37 + 11));
  }
}

}  // namespace
}  // namespace nolu::updater
