#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "updater/update.h"
#include "updater/updater_error.h"

// Staging of an update's installer in the user's own temporary folder: a new
// 0700 folder per attempt and the package written there as a new 0700 file,
// never through a link. What is started is checked to be what was written.
namespace nolu::updater {

/// nolu::installer_temp_folder, its refusal an Io error.
UpdaterResult<std::filesystem::path> installer_temp_folder(const std::optional<std::string>& tmpdir,
                                                           uid_t uid);

/// The folders an installer may be staged under, in the order they are tried:
/// TMPDIR, then XDG_RUNTIME_DIR, then the program's data folder.
struct StagingPlaces {
  std::optional<std::string> tmpdir;
  std::optional<std::string> runtime_dir;
  std::optional<std::string> data_dir;
};

/// The staging places this process's environment names (TMPDIR, XDG_RUNTIME_DIR, LOCALAPPDATA).
StagingPlaces process_staging_places();

/// Whether programs may run from `folder` (its file system is not mounted noexec).
bool folder_runs_programs(const std::filesystem::path& folder);

/// Where installers are staged: the per-user folder of installer_temp_folder
/// under TMPDIR; when that one refuses to run programs, the same per-user
/// folder under the runtime folder, else under the data folder. Io when none
/// lets programs run.
UpdaterResult<std::filesystem::path> installer_staging_folder(
    const StagingPlaces& places, uid_t uid,
    const std::function<bool(const std::filesystem::path&)>& runs_programs = folder_runs_programs);

/// A new folder "<prefix>XXXXXX" (6 random letters or digits) in `base`,
/// mode 0700; a name that exists is tried again with another, at most
/// 65,536 times.
UpdaterResult<std::filesystem::path> create_private_temp_dir(const std::filesystem::path& base,
                                                             std::string_view prefix);

/// The update's folder: "<app>-<version>-updater-XXXXXX".
UpdaterResult<std::filesystem::path> create_update_temp_dir(const Update& update,
                                                            const std::filesystem::path& base);

/// The identity of a written file, checked again just before it is started.
struct StagedFile {
  std::filesystem::path path;
  dev_t device = 0;
  ino_t inode = 0;
};

/// Deletes the staged package when the attempt is abandoned before the
/// installer started; released once it has started.
class PackageFileGuard {
 public:
  explicit PackageFileGuard(std::filesystem::path path) : path_(std::move(path)) {}
  PackageFileGuard(PackageFileGuard&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  PackageFileGuard& operator=(PackageFileGuard&&) = delete;
  PackageFileGuard(const PackageFileGuard&) = delete;
  ~PackageFileGuard();
  void release() { path_.clear(); }

 private:
  std::filesystem::path path_;
};

struct StagedPackage {
  StagedFile file;
  PackageFileGuard guard;
};

/// Writes the package as "<app>-<version>-installer<suffix>" into a new
/// folder: created exclusively, without following links, mode 0700. A
/// failed write deletes the partial file; the folder stays.
UpdaterResult<StagedPackage> write_update_package(const Update& update, std::span<const std::uint8_t> bytes,
                                                  std::string_view suffix, const std::filesystem::path& base);

/// The identity of an existing file (not followed when it is a link).
UpdaterResult<StagedFile> staged_file_identity(const std::filesystem::path& path);

/// The file at the path is still the one written: same device and inode, a
/// regular file of `uid` with mode 0700. Io otherwise.
UpdaterStatus check_staged_file(const StagedFile& file, uid_t uid);

}  // namespace nolu::updater
