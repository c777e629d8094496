#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "app_exit/running_app_pids.h"
#include "base/result.h"

namespace nolu::app_exit {

inline constexpr std::string_view kAppExitTimeout = "APP_EXIT_TIMEOUT";

/// Where the debug lines of an exit request go.
using AppExitLog = std::function<void(std::string_view)>;

struct AppExitTiming {
  std::chrono::milliseconds poll_interval{200};
  std::chrono::milliseconds time_limit{12'000};
};

/// Asks each listed process that still runs `image` to end (SIGTERM through a
/// descriptor of that very process, so a reused id is never hit). Failures
/// are ignored; nothing is ever killed.
void post_close_to_app_windows(const std::vector<pid_t>& pids, const AppImage& image,
                               const ProcessScan& scan = {});

/// Asks the folder's running program to end and waits until no process runs
/// it, or answers "APP_EXIT_TIMEOUT" once the time limit has passed (the
/// program is left running). Blocks its caller.
Status request_app_exit(const std::filesystem::path& folder, const AppExitLog& log,
                        const AppExitTiming& timing = {}, const ProcessScan& scan = {});

/// The same, its lines into the uninstaller's debug log (in both shells).
Status request_app_exit(const std::filesystem::path& folder);

}  // namespace nolu::app_exit
