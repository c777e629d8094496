#include "uninstaller_shell/uninstaller_arguments.h"

#include <algorithm>

namespace nolu::uninstaller_shell {

bool is_silent_flag(std::string_view argument) { return argument == "/S" || argument == "/s"; }

UninstallerLaunch parse_uninstaller_arguments(const std::vector<std::string>& args) {
  UninstallerLaunch launch;
  if (std::find(args.begin(), args.end(), kUninstallerShellFlag) == args.end()) return launch;
  const auto flag = std::find(args.begin(), args.end(), kInstallDirFlag);
  if (flag == args.end() || std::next(flag) == args.end()) {
    launch.role = UninstallerRole::no_install_dir;
    return launch;
  }
  launch.install_dir = *std::next(flag);
  const bool silent =
      std::any_of(args.begin(), args.end(), [](const std::string& a) { return is_silent_flag(a); });
  launch.role = silent ? UninstallerRole::silent : UninstallerRole::windowed;
  return launch;
}

void forward_silent_flags(std::vector<std::string>& command, const std::vector<std::string>& args) {
  for (const std::string& argument : args)
    if (is_silent_flag(argument)) command.push_back(argument);
}

std::vector<std::string> relaunch_arguments(const std::filesystem::path& install_dir,
                                            const std::vector<std::string>& args) {
  std::vector<std::string> command{std::string(kUninstallerShellFlag), std::string(kInstallDirFlag),
                                   install_dir.string()};
  forward_silent_flags(command, args);
  return command;
}

}  // namespace nolu::uninstaller_shell
