#include "lib/storage/atomic_file.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace nolu {
namespace {

Error system_error_text(int error) { return fail(std::generic_category().message(error)); }

}  // namespace

Status write_file_atomically(const std::filesystem::path& path, const std::filesystem::path& temporary,
                             std::string_view bytes, const AtomicWriteHooks& hooks) {
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return system_error_text(errno);
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return system_error_text(error);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return system_error_text(error);
  }
  if (::close(fd) != 0) return system_error_text(errno);
  if (hooks.before_rename) hooks.before_rename();
  if (hooks.refuse_rename_errno != 0) return system_error_text(hooks.refuse_rename_errno);
  if (::rename(temporary.c_str(), path.c_str()) != 0) return system_error_text(errno);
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
