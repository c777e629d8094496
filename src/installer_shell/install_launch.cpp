#include "installer_shell/install_launch.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "installer_shell/executable_digest.h"
#include "installer_shell/payload_metadata.h"
#include "installer_shell/windows_command_line.h"
#include "lib/storage/local_file_read.h"

extern char** environ;

namespace nolu::installer_shell {

Status launch_installed_app(InstallerRunState& state, const InstallerLaunchMode& mode,
                            std::string_view locale, std::string_view metadata,
                            const std::function<void(std::string_view)>& debug_log) {
  std::optional<std::filesystem::path> folder;
  {
    std::lock_guard guard(state.result_lock);
    folder = state.result;
  }
  if (!folder) return fail("INSTALL_NOT_COMPLETED");
  const std::filesystem::path program = *folder / "NoluMoxle.exe";
  // One open that never waits (a FIFO in its place neither blocks nor opens);
  // what is checked and started is that descriptor's file.
  const int fd = open_regular_file(program);
  if (fd < 0) {
    const int code = errno;
    if (code == ENOENT || code == ENOTDIR || code == EISDIR || code == EINVAL || code == ELOOP)
      return fail("INSTALLED_APP_MISSING");
    debug_log("cannot verify " + program.string() + ": " + std::strerror(code) + " (os error " +
              std::to_string(code) + ")");
    return fail("INSTALL_FILE_REPLACE_FAILED");
  }
  auto expected = read_payload_metadata(metadata);
  if (!expected) {
    ::close(fd);
    return fail(expected.error());
  }
  if (Status verified = verify_executable_descriptor(fd, program, expected.value(), debug_log); !verified) {
    ::close(fd);
    return verified;
  }
  // The started file is the one just verified, even if the name changes meanwhile.
  const std::string_view code = launch_locale_code(locale);
  std::vector<std::string> arguments = launch_arguments(mode.args, locale);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  // The program outlives the shell: it gets the standard streams and its own
  // image only, not the shell's descriptors (the web engine's sockets would
  // stay open in it, a listening one still bound).
  constexpr int kProgramDescriptor = 3;
  posix_spawn_file_actions_t descriptors;
  ::posix_spawn_file_actions_init(&descriptors);
  ::posix_spawn_file_actions_adddup2(&descriptors, fd, kProgramDescriptor);
  ::posix_spawn_file_actions_addclosefrom_np(&descriptors, kProgramDescriptor + 1);
  const std::string through_fd = "/proc/self/fd/" + std::to_string(kProgramDescriptor);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, through_fd.c_str(), &descriptors, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&descriptors);
  ::posix_spawnattr_destroy(&attributes);
  ::close(fd);
  if (spawned != 0) {
    debug_log("APP_LAUNCH_FAILED: exec errno=" + std::to_string(spawned) + " (" + std::strerror(spawned) +
              ")");
    return fail("APP_LAUNCH_FAILED");
  }
  debug_log("launching installed app=" + program.string() + " locale=" + std::string(code) +
            " ota_restart_requested=" + (mode.restart_requested ? "true" : "false"));
  return ok_status();
}

}  // namespace nolu::installer_shell
