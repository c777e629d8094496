#include "lib/storage/local_file_read.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolu {
namespace {

LocalFileRead with_state(LocalFileState state) { return LocalFileRead{state, {}, {}}; }

LocalFileRead failed(int error) {
  return LocalFileRead{LocalFileState::failed, {}, std::generic_category().message(error)};
}

// Up to `max_size` bytes of the file, refused when there is more: the size
// seen by fstat may be outdated by the time of the read.
LocalFileRead read_capped(int fd, std::size_t max_size) {
  std::string content(max_size + 1, '\0');
  std::size_t filled = 0;
  while (filled < content.size()) {
    const ssize_t n = ::read(fd, content.data() + filled, content.size() - filled);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return failed(errno);
    if (n == 0) break;
    filled += static_cast<std::size_t>(n);
  }
  if (filled > max_size) return with_state(LocalFileState::refused);
  content.resize(filled);
  return LocalFileRead{LocalFileState::read, std::move(content), {}};
}

LocalFileRead read_open_file(int fd, std::size_t max_size) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return failed(errno);
  if (!S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > max_size) {
    return with_state(LocalFileState::refused);
  }
  return read_capped(fd, max_size);
}

}  // namespace

LocalFileRead read_local_file(const std::filesystem::path& path, std::size_t max_size) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return with_state(LocalFileState::missing);
  // Checked before opening: opening a device or FIFO can have effects of its own.
  if (!S_ISREG(info.st_mode)) return with_state(LocalFileState::refused);
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // Replaced between the two looks: judge what is there now.
    if (errno == ENOENT) return with_state(LocalFileState::missing);
    if (errno == ELOOP) return with_state(LocalFileState::refused);
    return failed(errno);
  }
  LocalFileRead result = read_open_file(fd, max_size);
  ::close(fd);
  return result;
}

int open_regular_file(const std::filesystem::path& path, int extra_flags) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra_flags);
  if (fd < 0) return -1;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int code = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    errno = code;
    return -1;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

int open_regular_file_to_append(const std::filesystem::path& path, mode_t mode) {
  struct stat seen {};
  if (::lstat(path.c_str(), &seen) == 0 && !S_ISREG(seen.st_mode)) {
    errno = ENOTSUP;
    return -1;
  }
  // A FIFO put there since the look neither waits for a reader nor stays open.
  const int fd = ::open(path.c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == ELOOP || errno == EISDIR || errno == ENXIO) errno = ENOTSUP;
    return -1;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    errno = ENOTSUP;
    return -1;
  }
  (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace nolu
