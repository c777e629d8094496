#pragma once

#include <filesystem>
#include <vector>

#include "base/result.h"

// The installed companion as the uninstaller sees it: its running processes
// and the request to quit.
namespace nolu::uninstaller_shell {

/// Processes running <folder>/NoluMoxle.exe, or the scan's error text.
Result<std::vector<int>> find_installed_app_pids(const std::filesystem::path& install_dir);

/// Asks them to quit and waits up to 12 s: "APP_EXIT_TIMEOUT" when they stay.
Status request_installed_app_exit(const std::filesystem::path& install_dir);

}  // namespace nolu::uninstaller_shell
