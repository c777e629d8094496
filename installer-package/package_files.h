#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace nolu::package {

/// Every file the package writes is first created exclusively under a name
/// of this pattern in its final folder, then renamed into place, so that a
/// link at the final name is replaced, never followed. The uninstaller
/// removes leftovers of this pattern: ".nolu-install-" + six characters + ".tmp".
inline constexpr std::string_view kTempPrefix = ".nolu-install-";
inline constexpr std::string_view kTempSuffix = ".tmp";

/// A name inside the folder, never a path that could reach out of it.
bool is_plain_file_name(std::string_view name);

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

/// One file of a set put in place together.
struct SetFile {
  std::string name;
  std::string_view bytes;
};

/// While a set is renamed into place, this file lists its temporary names and
/// the names they go to, one pair a line (the uninstaller removes it with the
/// leftovers, as it matches their pattern).
inline constexpr std::string_view kSetRecordName = ".nolu-install-set.tmp";

/// Puts the whole set in place or none of it. Every file is written to a
/// temporary file first; only when all are written is the record renamed in,
/// and then the renames follow. A run killed before the record leaves the old
/// set (and temporary files the next sweep removes); one killed after it
/// leaves the record, from which the next sweep finishes the new set. A name
/// held by a folder fails the set before anything is renamed.
Status replace_files(int folder_fd, const std::vector<SetFile>& files, mode_t mode);

/// Clears what a killed run left in the folder: finishes a set whose record
/// is there, then removes the user's own regular files of the temporary pattern.
void sweep_temp_files(int folder_fd, uid_t uid);

/// Whether `name` in the folder may be replaced: nothing there, or an entry of `uid`.
bool replaceable_by(int folder_fd, const std::string& name, uid_t uid);

/// Replaces the progress file with one line; failures are ignored.
void write_progress_line(const std::string& path, std::string_view line);

}  // namespace nolu::package
