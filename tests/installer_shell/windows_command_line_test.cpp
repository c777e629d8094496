#include "installer_shell/windows_command_line.h"

#include <gtest/gtest.h>

namespace nolu::installer_shell {
namespace {

TEST(QuoteWindowsArgument, DoublesOnlyBackslashesBeforeAQuote) {
  const struct {
    const char* text;
    const char* quoted;
  } cases[] = {
      {"", R"("")"},
      {"plain", R"("plain")"},
      {"a b", R"("a b")"},
      {R"(a\"b)", R"("a\\\"b")"},
      {R"(c:\x y\)", R"("c:\x y\\")"},
      {R"(a\\b)", R"("a\\b")"},
      {R"(say "hi")", R"("say \"hi\"")"},
  };
  for (const auto& c : cases) EXPECT_EQ(quote_windows_argument(c.text), c.quoted) << c.text;
}

TEST(NsisCommandLine, KeepsTheRawArgumentsUnquoted) {
  NsisInvocation install{.progress_path = R"(C:\Users\A B\Temp\NoluMoxleInstaller\nsis-progress-1-2.status)",
                         .install_dir = R"(C:\Program Files\NoluMoxleGlobal)"};
  EXPECT_EQ(
      nsis_command_line(R"(C:\T\NoluMoxleSetup.exe)", install),
      R"("C:\T\NoluMoxleSetup.exe" /S /PROGRESSFILE=C:\Users\A B\Temp\NoluMoxleInstaller\nsis-progress-1-2.status )"
      R"(/DESKTOPSHORTCUT=1 /STARTMENUSHORTCUT=1 /D=C:\Program Files\NoluMoxleGlobal)");

  NsisInvocation update = install;
  update.ota_update = true;
  EXPECT_EQ(nsis_arguments(update)[2], "/P /UPDATE /ARGS");
  update.forwarded_args = {"a b", R"(c:\x y\)"};
  const std::vector<std::string> arguments = nsis_arguments(update);
  ASSERT_EQ(arguments.size(), 4u);
  EXPECT_EQ(arguments[2], R"(/P /UPDATE /ARGS "a b" "c:\x y\\")");
  EXPECT_EQ(arguments[3], R"(/D=C:\Program Files\NoluMoxleGlobal)");
}

TEST(LaunchParameters, EndWithExactlyOneLocaleOption) {
  EXPECT_EQ(launch_parameters_text({}, "fr"), "--installer-locale=fr");
  EXPECT_EQ(launch_parameters_text({}, "zh"), "--installer-locale=zh");
  for (const char* other : {"FR", "en-US", "", "xx", "zh-Hans"})
    EXPECT_EQ(launch_parameters_text({}, other), "--installer-locale=en") << other;
  EXPECT_EQ(launch_parameters_text({"a b", "", R"(q"\)"}, "de"), R"("a b" "" "q\"\\" --installer-locale=de)");
  EXPECT_EQ(launch_arguments({"--autostart", "--installer-locale=jp"}, "kr"),
            (std::vector<std::string>{"--autostart", "--installer-locale=kr"}))
      << "an update's stale language is dropped";
}

}  // namespace
}  // namespace nolu::installer_shell
