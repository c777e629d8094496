#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// The launcher: a start of uninstall.exe copies itself and the two tools into
// the per-user temporary folder and starts that copy, so the process that
// removes the install folder never runs from it.
namespace nolu::uninstaller_shell {

inline constexpr std::string_view kRelaunchFolderName = "uninstaller-shell";
inline constexpr std::string_view kRelaunchProgramName = "NoluMoxleUninstaller.exe";
/// The tools the removal runs, carried beside the program.
inline const std::vector<std::string> kCarriedTools{"reg", "schtasks"};

/// Opens (creating it 0700 when missing) the folder `name` inside `parent`:
/// never through a link, refused when it is not a folder of `uid`; a folder
/// of ours that others may enter is closed to them. Answers its descriptor.
Result<int> open_private_folder(const std::filesystem::path& parent, std::string_view name, uid_t uid);

/// Copies the file at `source` to `name` inside the folder `folder_fd`, mode
/// 0700. The target is never followed when it is a link; a program that is
/// running from the target refuses the write (ETXTBSY) and the copy fails.
Status copy_program_file(const std::filesystem::path& source, int folder_fd, std::string_view name);

/// Copies `program` as NoluMoxleUninstaller.exe and the tools found beside it
/// into the folder, answering the copy's path.
Result<std::filesystem::path> copy_for_relaunch(const std::filesystem::path& program,
                                                const std::filesystem::path& folder, uid_t uid);

/// Starts `program` with the arguments (after the program name) and does not wait for it.
Result<pid_t> start_detached(const std::filesystem::path& program, const std::vector<std::string>& args);

/// The launcher's whole run: 0 when the copy was started, 1 (with a debug
/// line saying why) when it could not be.
int run_launcher(const std::vector<std::string>& args);

}  // namespace nolu::uninstaller_shell
