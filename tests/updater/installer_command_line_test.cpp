// The installer's command line: the escaping examples, both parameter texts,
// and the NSIS quoting read back by a Windows-rules splitter on random texts.
#include "updater/installer_command_line.h"

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nolu::updater {
namespace {

TEST(InstallerQuoting, TheExamplesTable) {
  struct Case {
    std::string argument, nsis, msi;
  };
  const std::vector<Case> cases = {
      {"--installer-locale=en", "--installer-locale=en", "--installer-locale=en"},
      {"", R"("")", R"("""")"},
      {R"(C:\My Files\)", R"("C:\My Files\\")", R"(""C:\My Files\"")"},
      {"/x", R"("/x")", "/x"},
      {R"(a"b)", R"(a\"b)", R"(""a""""b"")"},
      {R"(--path=C:\My Files)", R"("--path=C:\My Files")", R"(--path=""C:\My Files"")"},
      {R"(x\)", R"(x\)", R"(x\)"},
      {"a\tb", "\"a\tb\"", "a\tb"},
      {"a\nb", "a\nb", "a\nb"},
      {"bad\xff", "bad\xEF\xBF\xBD", "bad\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(quote_nsis_argument(c.argument), c.nsis) << c.argument;
    EXPECT_EQ(quote_msi_property_argument(c.argument), c.msi) << c.argument;
  }
}

TEST(InstallerQuoting, NsisQuotingSurvivesAWindowsSplitOfRandomTexts) {
  const std::string alphabet = std::string("ab /\\\"\t=-:é") + "x";
  std::mt19937 random(20261217);
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::string> arguments;
    const int count = 1 + static_cast<int>(random() % 4);
    std::string line = "/P /R /UPDATE /ARGS";
    for (int i = 0; i < count; ++i) {
      std::string argument;
      const std::size_t length = random() % 9;
      for (std::size_t k = 0; k < length; ++k) argument += alphabet[random() % alphabet.size()];
      arguments.push_back(valid_utf8_text(argument));
      line += ' ' + quote_nsis_argument(argument);
    }
    const std::vector<std::string> split = split_windows_command_line(line);
    ASSERT_EQ(split.size(), 4u + arguments.size()) << line;
    for (std::size_t i = 0; i < arguments.size(); ++i) EXPECT_EQ(split[4 + i], arguments[i]) << line;
  }
}

TEST(InstallerQuoting, TheSplitterReadsBackslashesAndQuotesByTheWindowsRules) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {R"(/OTAEXE="/opt/nolu/NoluMoxle.exe" /ARGS)", {"/OTAEXE=/opt/nolu/NoluMoxle.exe", "/ARGS"}},
      {R"(a\\\"b "c d" e\f)", {R"(a\"b)", "c d", R"(e\f)"}},
      {R"("x\\" y)", {R"(x\)", "y"}},
      {"  a \t b  ", {"a", "b"}},
      {R"("" x)", {"", "x"}},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(split_windows_command_line(line), expected) << line;
}

TEST(InstallerParameters, NsisAndMsiTexts) {
  const std::vector<std::string> program = {"--installer-locale=en", R"(C:\My Files\)"};
  const std::vector<std::string> otaexe = {R"(/OTAEXE="C:\Apps\NoluMoxle.exe")"};
  EXPECT_EQ(
      build_installer_parameters(InstallerKind::Nsis, "", WindowsUpdateInstallMode::passive, otaexe, program),
      R"(/P /R /UPDATE /OTAEXE="C:\Apps\NoluMoxle.exe" /ARGS --installer-locale=en "C:\My Files\\")");
  EXPECT_EQ(build_installer_parameters(InstallerKind::Nsis, "", WindowsUpdateInstallMode::quiet, {}, {}),
            "/S /R /UPDATE /ARGS");
  EXPECT_EQ(build_installer_parameters(InstallerKind::Nsis, "", WindowsUpdateInstallMode::basic_ui,
                                       {"a b", ""}, {}),
            "/UPDATE a b  /ARGS");
  EXPECT_EQ(
      build_installer_parameters(
          InstallerKind::Msi, R"("C:\Temp\Nolu Moxle-1.4.0-updater-k3Zq9A\Nolu Moxle-1.4.0-installer.msi")",
          WindowsUpdateInstallMode::quiet, {}, {}),
      R"(/i "C:\Temp\Nolu Moxle-1.4.0-updater-k3Zq9A\Nolu Moxle-1.4.0-installer.msi" /quiet /promptrestart AUTOLAUNCHAPP=True LAUNCHAPPARGS="")");
  EXPECT_EQ(build_installer_parameters(InstallerKind::Msi, R"("p.msi")", WindowsUpdateInstallMode::basic_ui,
                                       {"X=1"}, {"a b", "c"}),
            R"(/i "p.msi" /qb+ /promptrestart X=1 AUTOLAUNCHAPP=True LAUNCHAPPARGS="""a b"" c")");
}

}  // namespace
}  // namespace nolu::updater
