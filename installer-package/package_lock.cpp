#include "package_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/core/install_lock.h"

namespace nolu::package {

namespace fs = std::filesystem;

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
