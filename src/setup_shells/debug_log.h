#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/app_paths.h"
#include "base/result.h"

namespace nolu::setup_shells {

inline constexpr std::string_view kInstallerDebugLogName = "installer-shell-debug.log";
inline constexpr std::string_view kUninstallerDebugLogName = "uninstaller-shell-debug.log";

/// "SystemTime { intervals: N }": N is the time in 100-nanosecond intervals
/// since 1 January 1601, 00:00 UTC.
std::string system_time_text(std::chrono::system_clock::time_point now);

/// One line of a debug log: the time, a blank, the text unchanged and a line feed.
std::string debug_log_line(std::string_view text, std::chrono::system_clock::time_point now);

/// The shells' temporary folder: nolu::installer_temp_folder under this
/// environment's TMPDIR.
Result<std::filesystem::path> installer_temp_folder(const EnvLookup& env, uid_t uid);

/// Appends `line` to the file `name` inside `folder`, created 0600 when
/// missing. Neither the folder nor the file is followed when it is a link,
/// and a file that is not a regular file of this user is refused.
Status append_to_shell_log(const std::filesystem::path& folder, std::string_view name, std::string_view line,
                           uid_t uid);

/// Append one line to installer-shell-debug.log or uninstaller-shell-debug.log
/// in the temporary folder. They never fail their caller: a line that cannot
/// be written is lost.
void write_installer_debug_log(std::string_view text);
void write_uninstaller_debug_log(std::string_view text);

}  // namespace nolu::setup_shells
