#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_paths.h"
#include "base/result.h"

// Taking an installation off the machine. All work on the install folder goes
// through a descriptor opened with no link in any component, and only the
// installation's own entries are removed: whatever else the folder holds
// stays, and the folder with it.
namespace nolu::uninstaller_shell {

inline constexpr std::string_view kUninstallerMissingError = "安装目录中未找到卸载程序，已停止删除。";
inline constexpr std::string_view kAppRunningError = "APP_RUNNING";
inline constexpr std::string_view kUninstallerFileName = "uninstall.exe";
inline constexpr std::string_view kAppFileName = "NoluMoxle.exe";
/// The names the installer package gives files before renaming them into place.
inline constexpr std::string_view kPackageTempPrefix = ".nolu-install-";
inline constexpr std::string_view kPackageTempSuffix = ".tmp";
inline constexpr int kRemovalAttempts = 5;
inline constexpr std::chrono::milliseconds kRemovalPause{250};
/// A tool still running after this long is killed; its run counts as failed (and is ignored).
inline constexpr std::chrono::seconds kRemovalToolLimit{15};

/// One tool run of the removal's last step.
struct ToolRun {
  std::string program;  // "reg" or "schtasks"
  std::vector<std::string> args;
};

/// The eight runs: both editions' uninstall entries, settings keys and the
/// scheme key, the autostart value, and both editions' elevated-autostart tasks.
const std::vector<ToolRun>& removal_tool_runs();

/// What the removal takes from the system, so tests can fake each part.
struct RemovalServices {
  /// Processes of <folder>/NoluMoxle.exe, or the scan's error text.
  std::function<Result<std::vector<int>>(const std::filesystem::path&)> find_running_app_pids;
  std::function<void(std::chrono::milliseconds)> sleep;
  /// unlinkat(2): removes one entry of a folder descriptor.
  std::function<int(int folder_fd, const char* name, int flags)> unlink_entry;
  /// Runs one tool to its end or the time limit; the outcome is not looked at.
  std::function<void(const ToolRun&)> run_tool;
  EnvLookup env;
  std::function<void(std::string_view)> debug_log;
  /// The data folders "Erase Data" removes: this build's edition only.
  std::string data_identifier;
};

/// The installer's structural check: INSTALL_PATH_NOT_ABSOLUTE,
/// INSTALL_PATH_PARENT_REFERENCE or INSTALL_PATH_ROOT (also for a path whose
/// canonical form is "/").
Status check_removal_path(const std::filesystem::path& install_dir);

/// Opens a folder (O_PATH) by an absolute path with no link in any component:
/// the descriptor, or -1 with errno set (ELOOP for a link on the way).
int open_folder_without_links(const std::filesystem::path& folder);

/// The guard: the path check, then uninstall.exe must be a regular file (not
/// a link, not a folder) in a folder reached without links. Deletes nothing.
Status ensure_uninstaller_present(const std::filesystem::path& install_dir);

/// The removal: guard, running check, the installation's entries (five
/// attempts), the desktop entry, both editions' menu folders, on request this
/// edition's data, then the tools. Only the first four can fail it.
Status remove_installation(const std::filesystem::path& install_dir, bool delete_user_data,
                           const RemovalServices& services);

/// The running system's services, all but the running-program scan: the
/// tools are taken from `tools_folder`.
RemovalServices system_removal_services(const std::filesystem::path& tools_folder,
                                        std::string data_identifier);

}  // namespace nolu::uninstaller_shell
