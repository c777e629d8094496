#pragma once

#include <optional>
#include <string>
#include <vector>

namespace nolu::installer_shell {

/// What the installer's command line asks for; fixed at start-up.
struct InstallerLaunchMode {
  /// The arguments after the first "/ARGS", in order and as the system gave them.
  std::vector<std::string> args;
  /// The value of the first "/OTAEXE=" among the own arguments; may be empty.
  std::optional<std::string> ota_exe;
  /// "/UPDATE": an over-the-air update handed over by the main program.
  bool ota_update = false;
  /// "/R": only written into debug-log lines.
  bool restart_requested = false;
};

/// Reads the whole argument list, the program path included. The first
/// "/ARGS" ends the shell's own arguments; among those "/UPDATE", "/R" (whole
/// arguments) and "/OTAEXE=" (a prefix) count, ASCII letters compared without
/// regard to case and nothing trimmed; every other argument is ignored.
InstallerLaunchMode parse_installer_arguments(const std::vector<std::string>& argv);

/// "installer shell ota_update=… restart_requested=… app_argument_count=N".
std::string startup_log_line(const InstallerLaunchMode& mode);

}  // namespace nolu::installer_shell
