#include "uninstaller_shell/relaunch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/app_paths.h"
#include "base/spawn.h"
#include "base/unique_fd.h"
#include "setup_shells/debug_log.h"
#include "uninstaller_shell/uninstaller_arguments.h"

namespace nolu::uninstaller_shell {

namespace fs = std::filesystem;

namespace {

std::string os_error(std::string_view what, int code) {
  return std::string(what) + ": " + std::strerror(code) + " (os error " + std::to_string(code) + ")";
}

}  // namespace

Result<int> open_private_folder(const fs::path& parent, std::string_view name, uid_t uid) {
  UniqueFd parent_fd(::open(parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (parent_fd.get() < 0) return Error{os_error("open " + parent.string(), errno)};
  const std::string entry(name);
  if (::mkdirat(parent_fd.get(), entry.c_str(), 0700) != 0 && errno != EEXIST)
    return Error{os_error("create " + entry, errno)};
  UniqueFd folder(::openat(parent_fd.get(), entry.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.get() < 0) return Error{os_error("open " + entry, errno)};
  struct stat info {};
  if (::fstat(folder.get(), &info) != 0) return Error{os_error("inspect " + entry, errno)};
  if (info.st_uid != uid) return Error{entry + " belongs to another user"};
  if ((info.st_mode & 077) != 0 && ::fchmod(folder.get(), 0700) != 0)
    return Error{os_error("close " + entry + " to others", errno)};
  return folder.release();
}

Status copy_program_file(const fs::path& source, int folder_fd, std::string_view name) {
  UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return Error{os_error("open " + source.string(), errno)};
  const std::string entry(name);
  UniqueFd out(
      ::openat(folder_fd, entry.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0700));
  if (out.get() < 0) return Error{os_error("write " + entry, errno)};
  struct stat info {};
  if (::fstat(out.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return Error{entry + " is not a regular file"};
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Error{os_error("read " + source.string(), errno)};
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out.get(), buffer + done, static_cast<size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return Error{os_error("write " + entry, errno)};
      done += put;
    }
  }
  if (::fchmod(out.get(), 0700) != 0) return Error{os_error("mode of " + entry, errno)};
  return ok_status();
}

Result<fs::path> copy_for_relaunch(const fs::path& program, const fs::path& folder, uid_t uid) {
  auto opened = open_private_folder(folder.parent_path(), folder.filename().string(), uid);
  if (!opened) return Error{opened.error()};
  UniqueFd folder_fd(opened.value());
  if (Status copied = copy_program_file(program, folder_fd.get(), kRelaunchProgramName); !copied)
    return Error{copied.error()};
  for (const std::string& tool : kCarriedTools) {
    if (Status copied = copy_program_file(program.parent_path() / tool, folder_fd.get(), tool); !copied)
      return Error{copied.error()};
  }
  return folder / kRelaunchProgramName;
}

Result<pid_t> start_detached(const fs::path& program, const std::vector<std::string>& args) {
  auto started = spawn_program(program_options(program.string(), args));
  if (!started) return Error{os_error("start " + program.string(), started.error().error)};
  return started.value();
}

int run_launcher(const std::vector<std::string>& args) {
  auto fail = [](const std::string& why) {
    setup_shells::write_uninstaller_debug_log("uninstaller relaunch failed: " + why);
    return 1;
  };
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error || !program.has_parent_path()) return fail("the program's own path cannot be read");
  auto temp = setup_shells::installer_temp_folder(process_environment(), ::getuid());
  if (!temp) return fail(temp.error());
  auto copy = copy_for_relaunch(program, temp.value() / kRelaunchFolderName, ::getuid());
  if (!copy) return fail(copy.error());
  auto started = start_detached(copy.value(), relaunch_arguments(program.parent_path(), args));
  if (!started) return fail(started.error());
  return 0;
}

}  // namespace nolu::uninstaller_shell
