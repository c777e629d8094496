#include "installer_shell/install_worker.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <optional>
#include <thread>

#include "base/spawn.h"
#include "installer_shell/executable_digest.h"
#include "installer_shell/nsis_progress.h"
#include "lib/storage/local_file_read.h"

namespace nolu::installer_shell {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string system_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

// The folder's own faults, which no wait mends: its path too long, or a folder
// on the way that this user may not enter. The program file itself may refuse
// writing (another user's, say); that is judged as a file in use.
std::optional<int> unreachable_folder_error(const fs::path& program, int code) {
  if (code == ENAMETOOLONG) return code;
  const int folder = ::open(program.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::close(folder);
    return std::nullopt;
  }
  if (errno == EACCES || errno == EPERM || errno == ENAMETOOLONG) return errno;
  return std::nullopt;
}

// Open for writing as the Windows installer's check does; a program image that runs is
// ETXTBSY. Nothing there, or a link (replaced by rename), is replaceable.
Status wait_until_replaceable(const fs::path& program, const InstallWorkerServices& services) {
  const Clock::time_point deadline = Clock::now() + services.replace_limit;
  for (;;) {
    const int fd = ::open(program.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
      ::close(fd);
      return ok_status();
    }
    const int code = errno;
    if (code == ENOENT || code == ENOTDIR || code == ELOOP) return ok_status();
    if (auto unreachable = unreachable_folder_error(program, code)) {
      services.debug_log("target folder is not reachable at " + program.parent_path().string() + ": " +
                         system_error_text(*unreachable));
      return fail(*unreachable == ENAMETOOLONG ? "INSTALL_PATH_TOO_LONG" : "INSTALL_PATH_ACCESS_DENIED");
    }
    if (Clock::now() >= deadline) {
      services.debug_log("target executable is not replaceable at " + program.string() + ": " +
                         system_error_text(code));
      return fail("INSTALL_FILE_REPLACE_FAILED");
    }
    std::this_thread::sleep_for(services.replace_pause);
  }
}

// The package's descriptors: its standard streams, the lock on 3 and its own image on 4, nothing else.
constexpr int kPackageLockFd = 3;
constexpr int kPackageImageFd = 4;

// Opens the package, checks its digest on that descriptor and starts that
// very file; a package changed on disk after extraction never runs.
Result<pid_t> start_verified_package(const SilentInstallJob& job, const InstallWorkerServices& services) {
  const int fd = open_regular_file(job.installer_path, O_NOFOLLOW);
  if (fd < 0) return fail(system_error_text(errno));
  std::vector<std::string> lines;
  const Status verified = verify_executable_descriptor(
      fd, job.installer_path, job.package_sha256, [&](std::string_view line) { lines.emplace_back(line); });
  if (!verified) {
    ::close(fd);
    return fail("package digest mismatch: " + (lines.empty() ? verified.error() : lines.back()));
  }
  // Above the numbers they go to, so that placing one never overwrites the other.
  const int image = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
  ::close(fd);
  if (image < 0) return fail(system_error_text(errno));
  const int lock = job.lock_fd >= 0 ? ::fcntl(job.lock_fd, F_DUPFD_CLOEXEC, 10) : -1;
  SpawnOptions options;
  // Without a lock the lock's number stays closed (-1): whatever the shell has there is not the package's.
  options.descriptors = {{lock, kPackageLockFd}, {image, kPackageImageFd}};
  options.close_from = kPackageImageFd + 1;
  options.path = "/proc/self/fd/" + std::to_string(kPackageImageFd);
  options.argv = {job.installer_path.string()};
  for (std::string& argument : package_argv(job)) options.argv.push_back(std::move(argument));
  const auto spawned = spawn_program(options);
  ::close(image);
  if (lock >= 0) ::close(lock);
  if (!spawned) return fail(system_error_text(spawned.error().error));
  (void)services;
  return spawned.value();
}

}  // namespace

std::vector<std::string> package_argv(const SilentInstallJob& job) {
  std::vector<std::string> argv{"/S", "/PROGRESSFILE=" + job.progress_path.string()};
  if (job.ota_update) {
    argv.insert(argv.end(), {"/P", "/UPDATE", "/ARGS"});
    argv.insert(argv.end(), job.forwarded_args.begin(), job.forwarded_args.end());
  } else {
    argv.push_back("/DESKTOPSHORTCUT=" + job.desktop_shortcut_flag);
    argv.push_back("/STARTMENUSHORTCUT=" + job.start_menu_shortcut_flag);
  }
  argv.push_back("/D=" + job.install_dir.string());
  return argv;
}

void run_silent_install_worker(InstallerRunState& state, SilentInstallJob job,
                               const InstallWorkerServices& services) {
  const auto emit = [&](std::string_view phase, std::uint8_t percent, std::string_view message) {
    emit_installer_status(state, services.emit_status, phase, percent, message);
  };
  const auto run = [&]() -> Status {
    emit("preparing", 10, "正在检查目标程序");
    services.debug_log("install target=" + job.install_dir.string() +
                       " ota_update=" + (job.ota_update ? "true" : "false"));
    if (Status closed = services.request_app_exit(job.install_dir); !closed) {
      services.debug_log("target app exit failed: " + closed.error());
      if (job.ota_update) return fail("INSTALL_FILE_REPLACE_FAILED");
      return fail(closed.error() == "APP_EXIT_TIMEOUT" ? "APP_EXIT_TIMEOUT" : "APP_EXIT_FAILED");
    }
    if (Status replaceable = wait_until_replaceable(job.install_dir / "NoluMoxle.exe", services);
        !replaceable)
      return replaceable;

    emit("installing", 15, "正在安装");
    services.debug_log("spawning embedded NSIS child process");
    if (job.ota_update)
      services.debug_log(
          "OTA forwarding " + std::to_string(job.forwarded_args.size()) +
          " application argument(s); restart_requested=" + (job.restart_requested ? "true" : "false"));
    auto child = start_verified_package(job, services);
    if (!child) {
      services.debug_log("failed to run embedded NSIS: " + child.error());
      return fail("INSTALL_PROCESS_START_FAILED");
    }
    services.debug_log("embedded NSIS child pid=" + std::to_string(child.value()));

    std::optional<NsisProgressRecord> last;
    int wait_status = 0;
    for (;;) {
      if (auto record = read_nsis_progress(job.progress_path); record && record != last) {
        services.debug_log("NSIS progress percent=" + std::to_string(record->percent) +
                           " phase=" + record->phase);
        if (auto status = progress_status_for_phase(record->phase))
          emit(status->phase, record->percent, status->message);
        last = std::move(record);
      }
      const pid_t ended = ::waitpid(child.value(), &wait_status, WNOHANG);
      if (ended < 0 && errno == EINTR) continue;
      if (ended < 0) {
        services.debug_log("failed to run embedded NSIS: " + system_error_text(errno));
        return fail("INSTALL_PROCESS_START_FAILED");
      }
      if (ended == child.value()) break;
      std::this_thread::sleep_for(services.progress_poll);
    }

    if (WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0) {
      Status verified =
          verify_installed_executable(job.install_dir, job.expected_main_binary_sha256, services.debug_log);
      if (!verified) return verified;
      services.debug_log("embedded NSIS exited successfully; installed executable hash verified");
      return ok_status();
    }
    if (WIFEXITED(wait_status)) {
      const int code = WEXITSTATUS(wait_status);
      services.debug_log("embedded NSIS exited with Some(" + std::to_string(code) + ")");
      return fail(code == 73 ? "INSTALL_FILE_REPLACE_FAILED" : "INSTALL_PROCESS_FAILED");
    }
    // A package ended by a signal has no exit code.
    services.debug_log("embedded NSIS exited with None (signal " + std::to_string(WTERMSIG(wait_status)) +
                       ")");
    return fail("INSTALL_PROCESS_FAILED");
  };

  // A fault anywhere in the run ends it as failed: the flag is freed and the window may close.
  Status result = ok_status();
  try {
    result = run();
  } catch (const std::exception& fault) {
    services.debug_log(std::string("install worker failed: ") + fault.what());
    result = fail("INSTALL_PROCESS_FAILED");
  } catch (...) {
    services.debug_log("install worker failed: unknown exception");
    result = fail("INSTALL_PROCESS_FAILED");
  }
  std::error_code ignored;
  fs::remove(job.installer_path, ignored);
  fs::remove(job.progress_path, ignored);
  if (result) {
    if (!job.ota_update) {
      if (Status saved = services.save_locale(job.app_identifier, job.locale); !saved)
        services.debug_log("failed to save installed locale: " + saved.error());
    }
    {
      std::lock_guard lock(state.result_lock);
      state.result = job.install_dir;
    }
    emit("completed", 100, "安装完成");
  } else {
    emit("failed", 0, result.error());
  }
  state.running.exchange(false);
  if (services.release) services.release();
}

}  // namespace nolu::installer_shell
