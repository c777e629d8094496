// The installer's command-line grammar, one row per case of the edge list.
#include "installer_shell/launch_mode.h"

#include <gtest/gtest.h>

namespace nolu::installer_shell {
namespace {

struct Case {
  std::string name;
  std::vector<std::string> argv;
  bool ota_update;
  bool restart_requested;
  std::optional<std::string> ota_exe;
  std::vector<std::string> forwarded;
};

TEST(LaunchMode, Grammar) {
  const std::string exe = "/opt/NoluMoxleSetup";
  const std::vector<Case> cases = {
      {"no arguments", {exe}, false, false, std::nullopt, {}},
      {"self-update form",
       {exe, "/P", "/R", "/UPDATE", "/OTAEXE=/home/u/NoluMoxleGlobal/NoluMoxle.exe", "/ARGS", "a", "b c"},
       true,
       true,
       "/home/u/NoluMoxleGlobal/NoluMoxle.exe",
       {"a", "b c"}},
      {"case folded",
       {exe, "/update", "/r", "/otaexe=C:\\x\\NoluMoxle.exe"},
       true,
       true,
       "C:\\x\\NoluMoxle.exe",
       {}},
      {"near misses ignored",
       {exe, "/UPDATE=1", "/UPDATES", "/RESTART", "-R", " /R", "/R ", "/OTAEXE"},
       false,
       false,
       std::nullopt,
       {}},
      {"/ARGS first forwards everything",
       {exe, "/ARGS", "/UPDATE", "/R"},
       false,
       false,
       std::nullopt,
       {"/UPDATE", "/R"}},
      {"a second /ARGS is forwarded",
       {exe, "/args", "x", "/ARGS"},
       false,
       false,
       std::nullopt,
       {"x", "/ARGS"}},
      {"/ARGS last forwards nothing", {exe, "/UPDATE", "/Args"}, true, false, std::nullopt, {}},
      {"the first /OTAEXE= counts", {exe, "/OTAEXE=/a", "/OTAEXE=/b"}, false, false, "/a", {}},
      {"an empty /OTAEXE= is present", {exe, "/OtaExe="}, false, false, "", {}},
      {"repeats change nothing", {exe, "/UPDATE", "/UPDATE", "/R", "/r"}, true, true, std::nullopt, {}},
      {"the program path is examined too", {"/UPDATE"}, true, false, std::nullopt, {}},
      {"non-text bytes become U+FFFD",
       {exe,
        "/OTAEXE=/a\xff"
        "b"},
       false,
       false,
       "/a\xEF\xBF\xBD"
       "b",
       {}},
  };
  for (const Case& c : cases) {
    const InstallerLaunchMode mode = parse_installer_arguments(c.argv);
    EXPECT_EQ(mode.ota_update, c.ota_update) << c.name;
    EXPECT_EQ(mode.restart_requested, c.restart_requested) << c.name;
    EXPECT_EQ(mode.ota_exe, c.ota_exe) << c.name;
    EXPECT_EQ(mode.args, c.forwarded) << c.name;
  }
}

TEST(LaunchMode, ForwardedArgumentsKeepTheirSystemForm) {
  const InstallerLaunchMode mode = parse_installer_arguments({"x", "/ARGS", "\xff\xfe", ""});
  EXPECT_EQ(mode.args, (std::vector<std::string>{"\xff\xfe", ""}));
}

TEST(LaunchMode, StartupLine) {
  EXPECT_EQ(startup_log_line(parse_installer_arguments({"x"})),
            "installer shell ota_update=false restart_requested=false app_argument_count=0");
  EXPECT_EQ(startup_log_line(
                parse_installer_arguments({"x", "/P", "/R", "/UPDATE", "/OTAEXE=/a", "/ARGS", "a", "b c"})),
            "installer shell ota_update=true restart_requested=true app_argument_count=2");
}

}  // namespace
}  // namespace nolu::installer_shell
