#include "lib/storage/atomic_file.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolu {
namespace {

Error system_error_text(int error) { return fail(std::generic_category().message(error)); }

Status write_all(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return system_error_text(errno);
    written += static_cast<std::size_t>(n);
  }
  return ok_status();
}

// Fills the temporary file, syncs and closes it.
Status complete_temporary(int fd, std::string_view bytes) {
  Status status = write_all(fd, bytes);
  if (status && ::fsync(fd) != 0) status = system_error_text(errno);
  if (::close(fd) != 0 && status) status = system_error_text(errno);
  return status;
}

bool is_regular_file(int fd) {
  struct stat info {};
  return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

Status write_file_atomically(const std::filesystem::path& path, const std::filesystem::path& temporary,
                             std::string_view bytes, const AtomicWriteHooks& hooks) {
  // Non-blocking, so that a FIFO in the temporary file's place fails instead of waiting for a reader.
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  if (fd < 0) return system_error_text(errno);
  if (!is_regular_file(fd)) {
    ::close(fd);
    return fail("not a regular file");
  }
  Status written = complete_temporary(fd, bytes);
  if (written && hooks.before_rename) hooks.before_rename();
  if (written && hooks.refuse_rename_errno != 0) written = system_error_text(hooks.refuse_rename_errno);
  if (written && ::rename(temporary.c_str(), path.c_str()) != 0) written = system_error_text(errno);
  if (!written) {
    // A regular file this call created or truncated: nothing else can be lost with it.
    ::unlink(temporary.c_str());
    return written;
  }
  // The rename is only durable once the folder is synced. The new content is
  // in place either way, so a folder that cannot be synced does not fail the write.
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  if (const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder_fd >= 0) {
    ::fsync(folder_fd);
    ::close(folder_fd);
  }
  return ok_status();
}

}  // namespace nolu
