#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "base/result.h"
#include "lib/autostart/elevated_autostart.h"

// The elevated autostart on this system: the tools beside the program, the
// program's path recorded at start and the definition file in a private folder.
namespace nolu {

/// A tool run that has not ended by then is killed and counts as not started.
inline constexpr std::chrono::seconds kToolRunLimit{15};

/// Records the running program's path; called once, early at start, before
/// an update can replace the file (the path read later would end in " (deleted)").
void record_executable_at_start();
/// The recorded path, or the error that recording met (also when nothing was recorded).
Result<std::filesystem::path> executable_recorded_at_start();
/// The canonical path of /proc/self/exe; a path of a replaced or removed file is refused.
Result<std::filesystem::path> read_running_executable();

/// ${TMPDIR:-/tmp}/nolumoxle-<uid>: created 0700, never through a link, ours and closed to others.
std::filesystem::path private_temp_folder_path(const char* temp_dir, unsigned uid);

/// Writes the bytes to "nolumoxle-elevated-autostart-<pid>.xml" in the private
/// folder: created exclusive (0600, never through a link) after removing a stale file of that name.
Result<std::filesystem::path> write_private_task_file(const std::filesystem::path& folder,
                                                      const std::string& bytes, long pid);

/// The services of the running program for the edition of `identifier`.
AutostartServices system_autostart_services(const std::string& identifier);

}  // namespace nolu
