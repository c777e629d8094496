#include "updater/semver.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

Version parsed(const std::string& text) {
  auto v = parse_version(text);
  EXPECT_TRUE(v.ok()) << text << ": " << v.error();
  return v.ok() ? v.value() : Version{};
}

TEST(Semver, reads_numbers_pre_release_and_build) {
  const Version v = parsed("1.22.333-beta.2.x-y+build.007.sha-1");
  EXPECT_EQ(v.major, 1u);
  EXPECT_EQ(v.minor, 22u);
  EXPECT_EQ(v.patch, 333u);
  EXPECT_EQ(v.pre, (std::vector<std::string>{"beta", "2", "x-y"}));
  EXPECT_EQ(v.build, (std::vector<std::string>{"build", "007", "sha-1"}));
  EXPECT_EQ(parsed("18446744073709551615.0.0").major, UINT64_MAX);
}

struct TextCase {
  const char* text;
  bool valid;
};

class SemverText : public testing::TestWithParam<TextCase> {};

TEST_P(SemverText, accepts_exactly_semantic_versions_and_writes_them_back) {
  const auto v = parse_version(GetParam().text);
  ASSERT_EQ(v.ok(), GetParam().valid) << GetParam().text << (v.ok() ? "" : ": " + v.error());
  if (v.ok()) {
    EXPECT_EQ(version_text(v.value()), GetParam().text);
  } else {
    EXPECT_FALSE(v.error().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SemverText,
    testing::Values(TextCase{"0.0.0", true}, TextCase{"1.0.4", true}, TextCase{"1.0.0-0", true},
                    TextCase{"1.0.0-alpha-1.0a", true}, TextCase{"1.2.3+7", true},
                    TextCase{"1.2.3+01.0", true}, TextCase{"1.2.3-rc.1+b7", true}, TextCase{"", false},
                    TextCase{"1", false}, TextCase{"1.4", false}, TextCase{"1.4.", false},
                    TextCase{" 1.4.0", false}, TextCase{"1.4.0 ", false}, TextCase{"v1.4.0", false},
                    TextCase{"V1.4.0", false}, TextCase{"01.4.0", false}, TextCase{"1.04.0", false},
                    TextCase{"1.4.00", false}, TextCase{"1.4.0-", false}, TextCase{"1.4.0-01", false},
                    TextCase{"1.4.0-a..b", false}, TextCase{"1.4.0+", false}, TextCase{"1.4.0+a_b", false},
                    TextCase{"1.4.0.1", false}, TextCase{"18446744073709551616.0.0", false},
                    TextCase{"1.-1.0", false}));

TEST(Semver, empty_text_has_its_own_message) {
  EXPECT_EQ(parse_version("").error(), "empty string, expected a semantic version");
}

struct OrderCase {
  const char* lower;
  const char* higher;
};

class SemverOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(SemverOrder, ranks_by_precedence_then_build) {
  const Version a = parsed(GetParam().lower);
  const Version b = parsed(GetParam().higher);
  EXPECT_TRUE(compare_versions(a, b) < 0) << GetParam().lower << " < " << GetParam().higher;
  EXPECT_TRUE(compare_versions(b, a) > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SemverOrder,
    testing::Values(OrderCase{"0.9.9", "1.0.0"}, OrderCase{"1.0.4", "1.0.5"}, OrderCase{"1.9.0", "1.10.0"},
                    OrderCase{"1.0.0-beta.2", "1.0.0"}, OrderCase{"1.0.0-alpha", "1.0.0-alpha.1"},
                    OrderCase{"1.0.0-alpha.1", "1.0.0-alpha.beta"},
                    OrderCase{"1.0.0-beta.2", "1.0.0-beta.11"}, OrderCase{"1.0.0-beta.11", "1.0.0-rc.1"},
                    OrderCase{"1.0.0-99999999999999999999", "1.0.0-a"}, OrderCase{"1.0.0-9", "1.0.0-10"},
                    OrderCase{"1.0.0+1", "1.0.0+2"}, OrderCase{"1.2.0", "1.2.0+b7"},
                    OrderCase{"1.0.0+1", "1.0.0+01"}, OrderCase{"1.0.0+9", "1.0.0+10"},
                    OrderCase{"1.0.0+999", "1.0.0+a"}, OrderCase{"1.0.0+B", "1.0.0+a"},
                    OrderCase{"1.0.0+a", "1.0.0+a.0"}, OrderCase{"1.0.0-rc.1+zzz", "1.0.0"}));

TEST(Semver, equal_versions_compare_equal_and_build_text_counts_for_equality) {
  EXPECT_TRUE(compare_versions(parsed("1.2.3-rc.1+b.7"), parsed("1.2.3-rc.1+b.7")) == 0);
  EXPECT_EQ(parsed("1.2.3-rc.1+b.7"), parsed("1.2.3-rc.1+b.7"));
  EXPECT_NE(parsed("1.0.0+01"), parsed("1.0.0+1"));
}

}  // namespace
}  // namespace nolu::updater
