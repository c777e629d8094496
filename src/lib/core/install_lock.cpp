#include "lib/core/install_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace nolu {

int take_install_lock(const std::filesystem::path& temp_folder) {
  const std::filesystem::path path = temp_folder / "NoluMoxleSetup.lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace nolu
