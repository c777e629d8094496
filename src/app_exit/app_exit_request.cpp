#include "app_exit/app_exit_request.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "app_exit/elapsed_text.h"
#include "setup_shells/debug_log.h"

namespace nolu::app_exit {

namespace {

using Clock = std::chrono::steady_clock;

// Through the system calls: this C library's header declares them without C linkage.
int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
int send_through_pidfd(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

}  // namespace

void post_close_to_app_windows(const std::vector<pid_t>& pids, const AppImage& image,
                               const ProcessScan& scan) {
  for (const pid_t pid : pids) {
    const int pidfd = open_pidfd(pid);
    if (pidfd < 0) continue;
    // Checked again through the open descriptor's process: the id may have
    // been given to another program since the scan.
    if (process_runs_image(pid, image, scan)) (void)send_through_pidfd(pidfd, SIGTERM);
    ::close(pidfd);
  }
}

Status request_app_exit(const std::filesystem::path& folder, const AppExitLog& log,
                        const AppExitTiming& timing, const ProcessScan& scan) {
  auto image = expected_app_image(folder);
  if (!image) return fail(image.error());
  auto pids = find_running_app_pids(folder, scan);
  if (!pids) return fail(pids.error());
  if (pids.value().empty() || !image.value()) return ok_status();

  const Clock::time_point start = Clock::now();
  log("requesting graceful app exit for " + std::to_string(pids.value().size()) + " process(es)");
  post_close_to_app_windows(pids.value(), *image.value(), scan);

  const Clock::time_point deadline = Clock::now() + timing.time_limit;
  for (;;) {
    if (Clock::now() >= deadline) {
      log("app exit timed out after " + elapsed_text(Clock::now() - start));
      return fail(std::string(kAppExitTimeout));
    }
    auto remaining = find_running_app_pids(folder, scan);
    if (!remaining) return fail(remaining.error());
    if (remaining.value().empty()) {
      log("app exited after " + elapsed_text(Clock::now() - start));
      return ok_status();
    }
    std::this_thread::sleep_for(timing.poll_interval);
  }
}

Status request_app_exit(const std::filesystem::path& folder) {
  return request_app_exit(folder,
                          [](std::string_view line) { setup_shells::write_uninstaller_debug_log(line); });
}

}  // namespace nolu::app_exit
