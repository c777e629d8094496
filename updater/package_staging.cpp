#include "updater/package_staging.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

#include "base/installer_folder.h"
#include "updater/quoted_text.h"

namespace nolu::updater {

namespace fs = std::filesystem;

namespace {

constexpr int kMaxFolderAttempts = 65'536;
constexpr char kNameCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

UpdaterError io_error(const std::string& text, const fs::path& path) {
  return updater_error(UpdaterErrorKind::Io, text + " at path " + quoted_text(path.string()));
}

UpdaterError errno_error(const fs::path& path) { return io_error(std::strerror(errno), path); }

std::string random_suffix(std::mt19937& random) {
  std::uniform_int_distribution<std::size_t> pick(0, sizeof(kNameCharacters) - 2);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kNameCharacters[pick(random)];
  return suffix;
}

}  // namespace

UpdaterResult<fs::path> installer_temp_folder(const std::optional<std::string>& tmpdir, uid_t uid) {
  auto folder = nolu::installer_temp_folder(tmpdir, uid);
  if (!folder) return updater_error(UpdaterErrorKind::Io, folder.error());
  return std::move(folder).value();
}

StagingPlaces process_staging_places() {
  const auto variable = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  return {variable("TMPDIR"), variable("XDG_RUNTIME_DIR"), variable("LOCALAPPDATA")};
}

bool folder_runs_programs(const fs::path& folder) {
  struct statvfs info {};
  return ::statvfs(folder.c_str(), &info) == 0 && (info.f_flag & ST_NOEXEC) == 0;
}

UpdaterResult<fs::path> installer_staging_folder(const StagingPlaces& places, uid_t uid,
                                                 const std::function<bool(const fs::path&)>& runs_programs) {
  auto temp = installer_temp_folder(places.tmpdir, uid);
  if (temp && runs_programs(temp.value())) return temp;
  // A temporary folder mounted noexec would fail every install at its start.
  for (const auto& base : {places.runtime_dir, places.data_dir}) {
    if (!base || base->empty() || !fs::path(*base).is_absolute()) continue;
    auto folder = installer_temp_folder(base, uid);
    if (folder && runs_programs(folder.value())) return folder;
  }
  if (!temp) return temp.error();
  return io_error("no folder to stage the installer in lets programs run (the temporary folder is mounted noexec)",
                  temp.value());
}

UpdaterResult<fs::path> create_private_temp_dir(const fs::path& base, std::string_view prefix) {
  std::mt19937 random(std::random_device{}());
  for (int attempt = 0; attempt < kMaxFolderAttempts; ++attempt) {
    const fs::path candidate = base / (std::string(prefix) + random_suffix(random));
    if (::mkdir(candidate.c_str(), 0700) == 0) return candidate;
    if (errno != EEXIST) return errno_error(candidate);
  }
  return io_error("too many temporary files exist", base);
}

UpdaterResult<fs::path> create_update_temp_dir(const Update& update, const fs::path& base) {
  return create_private_temp_dir(base, update.app_name + "-" + update.version + "-updater-");
}

PackageFileGuard::~PackageFileGuard() {
  if (!path_.empty()) (void)::unlink(path_.c_str());
}

UpdaterResult<StagedFile> staged_file_identity(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return errno_error(path);
  return StagedFile{path, info.st_dev, info.st_ino};
}

UpdaterResult<StagedPackage> write_update_package(const Update& update, std::span<const std::uint8_t> bytes,
                                                  std::string_view suffix, const fs::path& base) {
  auto folder = create_update_temp_dir(update, base);
  if (!folder) return folder.error();
  const fs::path path =
      folder.value() / (update.app_name + "-" + update.version + "-installer" + std::string(suffix));
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return errno_error(path);
  PackageFileGuard guard(path);
  auto failed = [fd, &path](const std::string& text) {
    ::close(fd);
    return io_error(text, path);
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return failed(std::strerror(errno));
    if (count == 0) return failed("failed to write whole buffer");
    written += static_cast<std::size_t>(count);
  }
  // The mode asked for at creation is cut by the umask; the installer needs exactly 0700.
  if (::fchmod(fd, 0700) != 0) return failed(std::strerror(errno));
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failed(std::strerror(errno));
  if (::close(fd) != 0) return io_error(std::strerror(errno), path);
  return StagedPackage{StagedFile{path, info.st_dev, info.st_ino}, std::move(guard)};
}

UpdaterStatus check_staged_file(const StagedFile& file, uid_t uid) {
  struct stat info {};
  if (::lstat(file.path.c_str(), &info) != 0) return errno_error(file.path);
  if (info.st_dev != file.device || info.st_ino != file.inode)
    return io_error("the staged installer was replaced", file.path);
  if (!S_ISREG(info.st_mode) || info.st_uid != uid || (info.st_mode & 07777) != 0700)
    return io_error("the staged installer is not a private executable of this user", file.path);
  return Unit{};
}

}  // namespace nolu::updater
