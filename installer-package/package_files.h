#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "framework/result.h"

namespace nolu::package {

/// Every file the package writes is first created exclusively under a name
/// of this pattern in its final folder, then renamed into place, so that a
/// link at the final name is replaced, never followed. The uninstaller
/// removes leftovers of this pattern: ".nolu-install-" + six characters + ".tmp".
inline constexpr std::string_view kTempPrefix = ".nolu-install-";
inline constexpr std::string_view kTempSuffix = ".tmp";

/// An open folder, closed when it goes out of scope.
struct FolderFd {
  int fd = -1;
  explicit FolderFd(int descriptor) : fd(descriptor) {}
  FolderFd(const FolderFd&) = delete;
  FolderFd& operator=(const FolderFd&) = delete;
  ~FolderFd();
};

/// Writes `bytes` into a new temporary file of the folder (synced, `mode`)
/// and answers its name.
Result<std::string> write_temp_file(int folder_fd, std::string_view bytes, mode_t mode);

/// Writes `name` in the folder through a temporary file and one rename: a run
/// killed at any moment leaves the old file or the new one, never neither.
Status replace_file(int folder_fd, const std::string& name, std::string_view bytes, mode_t mode);

/// Removes what a killed run left of this pattern in the folder: the user's own regular files.
void sweep_temp_files(int folder_fd, uid_t uid);

/// Whether `name` in the folder may be replaced: nothing there, or an entry of `uid`.
bool replaceable_by(int folder_fd, const std::string& name, uid_t uid);

/// Replaces the progress file with one line; failures are ignored.
void write_progress_line(const std::string& path, std::string_view line);

}  // namespace nolu::package
