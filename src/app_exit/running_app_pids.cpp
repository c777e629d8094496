#include "app_exit/running_app_pids.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

namespace nolu::app_exit {

namespace {

namespace fs = std::filesystem;

std::string os_error_detail(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

std::optional<pid_t> pid_from_entry_name(const char* name) {
  if (*name == '\0') return std::nullopt;
  long value = 0;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') return std::nullopt;
    value = value * 10 + (*c - '0');
    if (value > 0x7fffffff) return std::nullopt;
  }
  return static_cast<pid_t>(value);
}

}  // namespace

Result<std::optional<AppImage>> expected_app_image(const fs::path& folder) {
  const fs::path program = folder / kAppImageName;
  struct stat info {};
  if (::stat(program.c_str(), &info) != 0) {
    const int code = errno;
    if (code == ENOENT || code == ENOTDIR) return std::optional<AppImage>{};
    return fail("无法检查主程序路径：" + os_error_detail(code));
  }
  if (!S_ISREG(info.st_mode)) return std::optional<AppImage>{};
  return std::optional<AppImage>{AppImage{info.st_dev, info.st_ino}};
}

bool process_runs_image(pid_t pid, const AppImage& image, const ProcessScan& scan) {
  const fs::path entry = scan.proc_root / std::to_string(pid);
  struct stat owner {};
  if (::lstat(entry.c_str(), &owner) != 0 || owner.st_uid != scan.uid) return false;
  // The exe link resolves to the running image itself, even when its path has
  // changed since; a zombie has none.
  struct stat running {};
  if (::stat((entry / "exe").c_str(), &running) != 0) return false;
  return running.st_dev == image.device && running.st_ino == image.inode;
}

Result<std::vector<pid_t>> find_running_app_pids(const fs::path& folder, const ProcessScan& scan) {
  auto image = expected_app_image(folder);
  if (!image) return fail(image.error());
  std::vector<pid_t> pids;
  if (!image.value()) return pids;

  std::unique_ptr<DIR, int (*)(DIR*)> table(::opendir(scan.proc_root.c_str()), ::closedir);
  if (!table) return fail("无法检查运行中的程序：" + os_error_detail(errno));
  while (const dirent* entry = ::readdir(table.get())) {
    const std::optional<pid_t> pid = pid_from_entry_name(entry->d_name);
    if (pid && process_runs_image(*pid, *image.value(), scan)) pids.push_back(*pid);
  }
  return pids;
}

}  // namespace nolu::app_exit
