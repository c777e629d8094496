#include "setup_shells/debug_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/installer_folder.h"

namespace nolu::setup_shells {

namespace {

namespace fs = std::filesystem;

// Seconds from 1 January 1601 to 1 January 1970.
constexpr std::int64_t kEpochDifferenceSeconds = 11'644'473'600;

std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

// A file descriptor closed when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

void write_shell_log(std::string_view name, std::string_view text) {
  try {
    const uid_t uid = ::getuid();
    auto folder = installer_temp_folder(process_environment(), uid);
    if (!folder) return;
    (void)append_to_shell_log(folder.value(), name, debug_log_line(text, std::chrono::system_clock::now()),
                              uid);
  } catch (...) {
    // A debug line is never worth failing its caller.
  }
}

}  // namespace

std::string system_time_text(std::chrono::system_clock::time_point now) {
  using namespace std::chrono;
  const std::int64_t ticks =
      duration_cast<duration<std::int64_t, std::ratio<1, 10'000'000>>>(now.time_since_epoch()).count();
  const std::int64_t intervals = ticks + kEpochDifferenceSeconds * 10'000'000;
  return "SystemTime { intervals: " + std::to_string(intervals) + " }";
}

std::string debug_log_line(std::string_view text, std::chrono::system_clock::time_point now) {
  std::string line = system_time_text(now);
  line += ' ';
  line.append(text);
  line += '\n';
  return line;
}

Result<fs::path> installer_temp_folder(const EnvLookup& env, uid_t uid) {
  return nolu::installer_temp_folder(env("TMPDIR"), uid);
}

Status append_to_shell_log(const fs::path& folder, std::string_view name, std::string_view line, uid_t uid) {
  Descriptor directory{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)};
  if (directory.fd < 0) return fail(errno_text(folder.string()));
  struct stat folder_info {};
  if (::fstat(directory.fd, &folder_info) != 0 || folder_info.st_uid != uid)
    return fail(folder.string() + " belongs to another user");
  const std::string file_name(name);
  Descriptor file{::openat(directory.fd, file_name.c_str(),
                           O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC,
                           0600)};
  if (file.fd < 0) return fail(errno_text((folder / file_name).string()));
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return fail(errno_text((folder / file_name).string()));
  if (!S_ISREG(info.st_mode) || info.st_uid != uid)
    return fail((folder / file_name).string() + " is not a log file of this user");
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t count = ::write(file.fd, line.data() + written, line.size() - written);
    if (count < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text((folder / file_name).string()));
    }
    written += static_cast<std::size_t>(count);
  }
  return ok_status();
}

void write_installer_debug_log(std::string_view text) { write_shell_log(kInstallerDebugLogName, text); }

void write_uninstaller_debug_log(std::string_view text) { write_shell_log(kUninstallerDebugLogName, text); }

}  // namespace nolu::setup_shells
