#include "base/text.h"

#include <string>

#include <gtest/gtest.h>

namespace nolu {
namespace {

struct LowerCase {
  std::string text;
  std::string lowered;
};

class Lower : public testing::TestWithParam<LowerCase> {};

TEST_P(Lower, folds_ascii_letters_only) { EXPECT_EQ(ascii_lower(GetParam().text), GetParam().lowered); }

INSTANTIATE_TEST_SUITE_P(Cases, Lower,
                         testing::Values(LowerCase{"", ""}, LowerCase{"HTTPS", "https"},
                                         LowerCase{"X-Scheme-Handler/Nolu", "x-scheme-handler/nolu"},
                                         LowerCase{"@[`{", "@[`{"},  // the neighbours of A-Z and a-z
                                         LowerCase{"AZaz09", "azaz09"},
                                         // UTF-8 and Latin-1 bytes are not letters here.
                                         LowerCase{"ÄÖ Ünï 中文", "ÄÖ Ünï 中文"},
                                         LowerCase{"\xC0\xDE", "\xC0\xDE"},
                                         LowerCase{std::string("A\0B", 3), std::string("a\0b", 3)}));

TEST(Lower, one_character) {
  EXPECT_EQ(ascii_lower('Q'), 'q');
  EXPECT_EQ(ascii_lower('q'), 'q');
  EXPECT_EQ(ascii_lower('['), '[');
  EXPECT_EQ(ascii_lower('\xC4'), '\xC4');
}

struct CaseFreeCase {
  std::string a;
  std::string b;
  bool equal;
};

class CaseFree : public testing::TestWithParam<CaseFreeCase> {};

TEST_P(CaseFree, compares_without_ascii_case) {
  EXPECT_EQ(equals_ignoring_case(GetParam().a, GetParam().b), GetParam().equal);
  EXPECT_EQ(equals_ignoring_case(GetParam().b, GetParam().a), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(Cases, CaseFree,
                         testing::Values(CaseFreeCase{"", "", true}, CaseFreeCase{"/ARGS", "/args", true},
                                         CaseFreeCase{"NoluMoxle.EXE", "nolumoxle.exe", true},
                                         CaseFreeCase{"/args", "/arg", false},
                                         CaseFreeCase{"/args ", "/args", false},
                                         CaseFreeCase{"[", "{", false},  // not a case pair
                                         CaseFreeCase{"Ä", "ä", false}));

}  // namespace
}  // namespace nolu
