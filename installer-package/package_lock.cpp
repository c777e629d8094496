#include "package_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "lib/core/install_lock.h"

namespace nolu::package {

namespace fs = std::filesystem;

std::optional<fs::path> install_lock_folder(const std::optional<std::string>& tmpdir, uid_t uid) {
  fs::path base = "/tmp";
  if (tmpdir && !tmpdir->empty() && fs::path(*tmpdir).is_absolute()) base = *tmpdir;
  const fs::path folder = base / ("NoluMoxleInstaller-" + std::to_string(uid));
  std::error_code ignored;
  fs::create_directories(base, ignored);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != uid) return std::nullopt;
  return folder;
}

int hold_install_lock(const fs::path& folder, int inherited) {
  const fs::path path = folder / "NoluMoxleSetup.lock";
  struct stat file {};
  struct stat passed {};
  if (inherited >= 0 && ::lstat(path.c_str(), &file) == 0 && ::fstat(inherited, &passed) == 0 &&
      passed.st_dev == file.st_dev && passed.st_ino == file.st_ino &&
      ::flock(inherited, LOCK_EX | LOCK_NB) == 0) {
    (void)::fcntl(inherited, F_SETFD, FD_CLOEXEC);
    return inherited;
  }
  return take_install_lock(folder);
}

}  // namespace nolu::package
