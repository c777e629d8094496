#include "installer_shell/install_launch.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "base/spawn.h"
#include "installer_shell/executable_digest.h"
#include "installer_shell/payload_metadata.h"
#include "installer_shell/windows_command_line.h"
#include "lib/storage/local_file_read.h"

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
  SpawnOptions options;
  options.argv = {program.string()};
  for (std::string& argument : launch_arguments(mode.args, locale))
    options.argv.push_back(std::move(argument));
  // The program outlives the shell: it gets the standard streams and its own
  // image only, not the shell's descriptors (the web engine's sockets would
  // stay open in it, a listening one still bound).
  constexpr int kProgramDescriptor = 3;
  options.descriptors = {{fd, kProgramDescriptor}};
  options.close_from = kProgramDescriptor + 1;
  options.path = "/proc/self/fd/" + std::to_string(kProgramDescriptor);
  options.own_session = true;
  const auto spawned = spawn_program(options);
  ::close(fd);
  if (!spawned) {
    const int error = spawned.error().error;
    debug_log("APP_LAUNCH_FAILED: exec errno=" + std::to_string(error) + " (" + std::strerror(error) + ")");
    return fail("APP_LAUNCH_FAILED");
  }
  debug_log("launching installed app=" + program.string() + " locale=" + std::string(code) +
            " ota_restart_requested=" + (mode.restart_requested ? "true" : "false"));
  return ok_status();
}

}  // namespace nolu::installer_shell
