#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "base/result.h"

namespace nolu::app_exit {

inline constexpr const char* kAppImageName = "NoluMoxle.exe";

/// Where processes are looked for, and whose: processes of other users are
/// never listed (nor, then, asked to end).
struct ProcessScan {
  std::filesystem::path proc_root = "/proc";
  uid_t uid = ::getuid();
};

/// The file a process must run to count as the folder's program: the same
/// device and inode, whatever path (links, case) reaches it.
struct AppImage {
  dev_t device = 0;
  ino_t inode = 0;
};

/// The identity of `<folder>/NoluMoxle.exe`; nothing when it is missing or
/// not a regular file. Any other failure is "无法检查主程序路径：" + detail.
Result<std::optional<AppImage>> expected_app_image(const std::filesystem::path& folder);

/// Whether process `pid` belongs to `scan.uid` and runs `image`.
bool process_runs_image(pid_t pid, const AppImage& image, const ProcessScan& scan);

/// The processes that run the folder's program, in the order the process
/// table lists them; a fresh scan on every call. A process that cannot be
/// examined counts as not running it. An unreadable process table is
/// "无法检查运行中的程序：" + detail.
Result<std::vector<pid_t>> find_running_app_pids(const std::filesystem::path& folder,
                                                 const ProcessScan& scan = {});

}  // namespace nolu::app_exit
