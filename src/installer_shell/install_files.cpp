#include "installer_shell/install_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "installer_shell/executable_digest.h"
#include "installer_shell/installer_status.h"

namespace nolu::installer_shell {

namespace {

namespace fs = std::filesystem;

std::string system_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// Creates `name` in our own folder exclusively, never through a link (a
// leftover of an earlier run is removed first), and writes `bytes`.
Status write_private_file(const fs::path& folder, const std::string& name, std::string_view bytes,
                          mode_t mode) {
  const fs::path path = folder / name;
  (void)::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return fail(system_error_text(errno));
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int code = written < 0 ? errno : ENOSPC;
      ::close(fd);
      (void)::unlink(path.c_str());
      return fail(system_error_text(code));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int code = errno;
    (void)::unlink(path.c_str());
    return fail(system_error_text(code));
  }
  return ok_status();
}

std::string progress_file_name() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
  return "nsis-progress-" + std::to_string(::getpid()) + "-" + std::to_string(nanos) + ".status";
}

}  // namespace

Result<InstallFiles> write_install_files(const fs::path& temp_folder, std::string_view package,
                                         const std::string& package_sha256) {
  // A damaged payload never runs: its digest is checked before it is written.
  ExecutableDigester digester;
  digester.update(package);
  if (!digest_matches(package_sha256, digester.finish()))
    return fail(format_install_error("INSTALL_PAYLOAD_EXTRACT_FAILED",
                                     "the carried package does not match its digest"));
  if (Status written = write_private_file(temp_folder, "NoluMoxleSetup.exe", package, 0700); !written)
    return fail(format_install_error("INSTALL_PAYLOAD_EXTRACT_FAILED", written.error()));
  const std::string progress_name = progress_file_name();
  if (Status created = write_private_file(temp_folder, progress_name, {}, 0600); !created)
    return fail(format_install_error("INSTALL_PROGRESS_CHANNEL_FAILED", created.error()));
  return InstallFiles{temp_folder / "NoluMoxleSetup.exe", temp_folder / progress_name};
}

}  // namespace nolu::installer_shell
