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

// The two forms in use: a log line's and a quoted text's in an error message.
constexpr ControlEscapes kLogLine{.hex_bytes = true, .separators = true};
constexpr ControlEscapes kQuoted{.quoting = true, .all_c1 = true};

struct EscapeCase {
  std::string text;
  ControlEscapes escapes;
  std::string escaped;
};

class Escapes : public testing::TestWithParam<EscapeCase> {};

TEST_P(Escapes, write_what_they_name_as_escapes) {
  EXPECT_EQ(escape_controls(GetParam().text, GetParam().escapes), GetParam().escaped);
}

INSTANTIATE_TEST_SUITE_P(Cases, Escapes,
                         testing::Values(
                             // Always: the three named controls, the other C0 controls, DEL and NEL.
                             EscapeCase{"a\nb\rc\td", {}, "a\\nb\\rc\\td"},
                             EscapeCase{"\x01\x1f\x7f", {}, "\\u{1}\\u{1f}\\u{7f}"},
                             EscapeCase{"\x01\x1f\x7f", kLogLine, "\\x01\\x1f\\x7f"},
                             EscapeCase{"x\xC2\x85y", {}, "x\\u{85}y"},
                             EscapeCase{"x\xC2\x85y", kLogLine, "x\\u{85}y"},
                             // NUL: a byte like the others, unless the text is quoted.
                             EscapeCase{std::string("a\0b", 3), kLogLine, "a\\x00b"},
                             EscapeCase{std::string("a\0b", 3), kQuoted, "a\\0b"},
                             // Quotes and backslashes only when quoting.
                             EscapeCase{R"(say "C:\x")", kLogLine, R"(say "C:\x")"},
                             EscapeCase{R"(say "C:\x")", kQuoted, R"(say \"C:\\x\")"},
                             // The other C1 controls only when all of them are asked for; a lone C2 stays.
                             EscapeCase{"\xC2\x80\xC2\x9F", kLogLine, "\xC2\x80\xC2\x9F"},
                             EscapeCase{"\xC2\x80\xC2\x9F", kQuoted, "\\u{80}\\u{9f}"},
                             EscapeCase{"\xC2\xA0 \xC2", kQuoted, "\xC2\xA0 \xC2"},
                             // The line and paragraph separators only when asked for; U+2027 never.
                             EscapeCase{"\xE2\x80\xA8|\xE2\x80\xA9", kLogLine, "\\u{2028}|\\u{2029}"},
                             EscapeCase{"\xE2\x80\xA8|\xE2\x80\xA9", kQuoted, "\xE2\x80\xA8|\xE2\x80\xA9"},
                             EscapeCase{"\xE2\x80\xA7 \xE2\x80", kLogLine, "\xE2\x80\xA7 \xE2\x80"},
                             // Text is kept as it is.
                             EscapeCase{"中文 ünï", kLogLine, "中文 ünï"},
                             EscapeCase{"中文 ünï", kQuoted, "中文 ünï"}, EscapeCase{"", kQuoted, ""}));

}  // namespace
}  // namespace nolu
