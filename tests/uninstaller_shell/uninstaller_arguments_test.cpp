// The uninstaller's roles and what the launcher hands its copy.
#include "uninstaller_shell/uninstaller_arguments.h"

#include <gtest/gtest.h>

namespace nolu::uninstaller_shell {
namespace {

using Args = std::vector<std::string>;

struct RoleCase {
  const char* what;
  Args args;
  UninstallerRole role;
  std::string install_dir;
};

TEST(UninstallerArguments, RoleOfEachCommandLine) {
  const std::string self = "/opt/Nolu Moxle/uninstall.exe";
  const RoleCase cases[] = {
      {"no argument", {self}, UninstallerRole::launcher, ""},
      {"--install-dir without the shell flag", {self, "--install-dir", "/x"}, UninstallerRole::launcher, ""},
      {"the flag in another case",
       {self, "--Uninstaller-Shell", "--install-dir", "/x"},
       UninstallerRole::launcher,
       ""},
      {"no --install-dir", {self, "--uninstaller-shell"}, UninstallerRole::no_install_dir, ""},
      {"--install-dir last",
       {self, "--uninstaller-shell", "--install-dir"},
       UninstallerRole::no_install_dir,
       ""},
      {"--INSTALL-DIR",
       {self, "--uninstaller-shell", "--INSTALL-DIR", "/x"},
       UninstallerRole::no_install_dir,
       ""},
      {"windowed", {self, "--uninstaller-shell", "--install-dir", "/x"}, UninstallerRole::windowed, "/x"},
      {"first --install-dir counts",
       {self, "--uninstaller-shell", "--install-dir", "/x", "--install-dir", "/y"},
       UninstallerRole::windowed,
       "/x"},
      {"flag anywhere",
       {self, "--install-dir", "/x", "--uninstaller-shell"},
       UninstallerRole::windowed,
       "/x"},
      {"silent /S",
       {self, "--uninstaller-shell", "--install-dir", "/x", "/S"},
       UninstallerRole::silent,
       "/x"},
      {"silent /s",
       {self, "/s", "--uninstaller-shell", "--install-dir", "/x"},
       UninstallerRole::silent,
       "/x"},
      {"the value is taken whatever it is",
       {self, "--uninstaller-shell", "--install-dir", "/S"},
       UninstallerRole::silent,
       "/S"},
      {"not silent forms",
       {self, "--uninstaller-shell", "--install-dir", "/x", "/S1", "-S", "/silent", "S"},
       UninstallerRole::windowed,
       "/x"},
  };
  for (const RoleCase& c : cases) {
    const UninstallerLaunch launch = parse_uninstaller_arguments(c.args);
    EXPECT_EQ(launch.role, c.role) << c.what;
    EXPECT_EQ(launch.install_dir.string(), c.install_dir) << c.what;
  }
}

TEST(UninstallerArguments, RelaunchPassesTheFolderAndOnlyTheSilentFlagsAsGiven) {
  const Args args{"/opt/x/uninstall.exe", "/s", "--install-dir", "/elsewhere", "/S1", "/S", "-S", "/S"};
  EXPECT_EQ(relaunch_arguments("/opt/Nolu Moxle", args),
            (Args{"--uninstaller-shell", "--install-dir", "/opt/Nolu Moxle", "/s", "/S", "/S"}));
  EXPECT_EQ(relaunch_arguments("/opt/x", {"/opt/x/uninstall.exe"}),
            (Args{"--uninstaller-shell", "--install-dir", "/opt/x"}));
}

}  // namespace
}  // namespace nolu::uninstaller_shell
