#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The uninstaller's command line: which of its four roles a start takes, and
// what the launcher passes to its temporary copy.
namespace nolu::uninstaller_shell {

inline constexpr std::string_view kUninstallerShellFlag = "--uninstaller-shell";
inline constexpr std::string_view kInstallDirFlag = "--install-dir";

enum class UninstallerRole {
  launcher,        // no --uninstaller-shell: copy itself to the temporary folder and start the copy
  no_install_dir,  // a copy without a value after --install-dir: nothing to do
  silent,          // a copy with /S: removes without a window
  windowed,        // a copy without /S: shows the uninstaller page
};

struct UninstallerLaunch {
  UninstallerRole role = UninstallerRole::launcher;
  /// The argument after the first --install-dir, unchanged (silent and windowed only).
  std::filesystem::path install_dir;
};

/// "/S" or "/s", exactly two characters.
bool is_silent_flag(std::string_view argument);

/// The role of a start, from its whole argument list (program name included;
/// every element is examined, whole arguments only).
UninstallerLaunch parse_uninstaller_arguments(const std::vector<std::string>& args);

/// Appends to `command` every argument of `args` that is a silent flag, as given and in order.
void forward_silent_flags(std::vector<std::string>& command, const std::vector<std::string>& args);

/// The copy's arguments: --uninstaller-shell, --install-dir, the folder, then
/// the launcher's silent flags. Nothing else of the launcher's list is passed on.
std::vector<std::string> relaunch_arguments(const std::filesystem::path& install_dir,
                                            const std::vector<std::string>& args);

}  // namespace nolu::uninstaller_shell
