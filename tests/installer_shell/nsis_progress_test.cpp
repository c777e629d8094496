#include "installer_shell/nsis_progress.h"

#include <gtest/gtest.h>

#include <string>

namespace nolu::installer_shell {
namespace {

using namespace std::string_literals;

std::string utf16le(std::string_view ascii) {
  std::string bytes;
  for (const char c : ascii) bytes += std::string{c, '\0'};
  return bytes;
}

std::string describe(const std::optional<NsisProgressRecord>& record) {
  return record ? std::to_string(record->percent) + "|" + record->phase : "none";
}

TEST(ParseNsisProgress, ReadsOneRecordInEitherEncoding) {
  const struct {
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"45|resources\r\n", "45|resources"},
      {"\xEF\xBB\xBF"
       "45|resources\r\n",
       "45|resources"},
      {utf16le("45|resources\r\n"), "45|resources"},
      {"\xFF\xFE"s + utf16le("45|resources\r\n"), "45|resources"},
      {"45|resources\0"s, "45|resources"},
      {utf16le("45|resources") + "\0\0"s, "45|resources"},
      {"+45|resources", "45|resources"},
      {"045|resources", "45|resources"},
      {"50|", "50|"},
      {"95|shortcuts", "95|shortcuts"},
      {"45|Resources", "none"},
      {"45 |resources", "none"},
      {"45| resources", "none"},
      {"-1|runtime", "none"},
      {"96|shortcuts", "none"},
      {"300|runtime", "none"},
      {"+|runtime", "none"},
      {"|runtime", "none"},
      {"45resources", "none"},
      {"10|preparing\r\n20|runtime\r\n", "none"},
      {"", "none"},
      {"4", "none"},
      {"45|r\xC3", "none"},
      {"\x00\xD8"s + utf16le("|x"), "none"},
  };
  for (const auto& c : cases) EXPECT_EQ(describe(parse_nsis_progress(c.bytes)), c.expected) << c.bytes;
}

TEST(Utf16leUnitsFromBytes, PairsBytesLowFirstAndDropsAnOddByte) {
  EXPECT_EQ(utf16le_units_from_bytes("\x34\x12\x78\x56\x9A"), (std::vector<std::uint16_t>{0x1234, 0x5678}));
  EXPECT_TRUE(utf16le_units_from_bytes("\x01").empty());
}

TEST(ProgressStatusForPhase, MapsTheKnownPhasesOnly) {
  EXPECT_EQ(progress_status_for_phase("runtime")->phase, "preparing");
  EXPECT_EQ(progress_status_for_phase("runtime")->message, "正在检查运行环境");
  EXPECT_EQ(progress_status_for_phase("shortcuts")->message, "正在创建快捷方式");
  EXPECT_FALSE(progress_status_for_phase(""));
  EXPECT_FALSE(progress_status_for_phase("cleanup"));
}

}  // namespace
}  // namespace nolu::installer_shell
