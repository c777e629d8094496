#include "uninstaller_shell/removal.h"
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>

#include "base/unique_fd.h"
#include "lib/core/child_program.h"
#include "setup_shells/debug_log.h"
#include "setup_shells/install_path_safety.h"

namespace nolu::uninstaller_shell {

namespace fs = std::filesystem;

namespace {

std::string os_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

int open_beneath(int dir_fd, const char* path, std::uint64_t flags, std::uint64_t resolve) {
  open_how how{};
  how.flags = flags;
  how.resolve = resolve;
  return static_cast<int>(::syscall(SYS_openat2, dir_fd, path, &how, sizeof how));
}

// Without openat2 (old kernels, some sandboxes): one component at a time, none followed.
int open_by_components(const fs::path& folder) {
  int fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
  for (const fs::path& part : folder.relative_path()) {
    if (fd < 0) break;
    const int next = ::openat(fd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int saved = errno;
    ::close(fd);
    errno = saved;
    fd = next;
  }
  return fd;
}

int open_child_folder(int parent_fd, const char* name) {
  int fd =
      open_beneath(parent_fd, name, O_PATH | O_DIRECTORY | O_CLOEXEC, RESOLVE_NO_SYMLINKS | RESOLVE_BENEATH);
  if (fd < 0 && errno == ENOSYS)
    fd = ::openat(parent_fd, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return fd;
}

// The folder without a trailing separator, so that it has a last name.
fs::path trimmed(const fs::path& folder) {
  fs::path normal = folder.lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
    normal = normal.parent_path();
  return normal;
}

bool is_package_temp_name(std::string_view name) {
  return name.size() > kPackageTempPrefix.size() + kPackageTempSuffix.size() &&
         name.starts_with(kPackageTempPrefix) && name.ends_with(kPackageTempSuffix);
}

std::vector<std::string> list_entries(int folder_fd, int& error) {
  std::vector<std::string> names;
  error = 0;
  const int listing = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) {
    error = errno;
    return names;
  }
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    error = errno;
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(dir);
  return names;
}

// Removes one of the installation's entries when it is a file or a link (the
// link itself); a folder of that name is not ours and stays. Missing is fine.
Status remove_owned_entry(int folder_fd, const std::string& name, const RemovalServices& services) {
  struct stat info {};
  if (::fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? ok_status() : Status{Error{name + ": " + os_error_text(errno)}};
  if (!S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode)) return ok_status();
  if (services.unlink_entry(folder_fd, name.c_str(), 0) != 0 && errno != ENOENT)
    return Error{name + ": " + os_error_text(errno)};
  return ok_status();
}

// Everything the installation put into the folder, uninstall.exe last and only
// once the rest is gone, so a failed removal can be run again.
Status remove_owned_entries(int folder_fd, const RemovalServices& services) {
  std::vector<std::string> owned{std::string(kAppFileName), "reg", "schtasks"};
  int list_error = 0;
  for (std::string& name : list_entries(folder_fd, list_error))
    if (is_package_temp_name(name)) owned.push_back(std::move(name));
  if (list_error != 0) return Error{"list: " + os_error_text(list_error)};
  for (const std::string& name : owned)
    if (Status removed = remove_owned_entry(folder_fd, name, services); !removed) return removed;
  return remove_owned_entry(folder_fd, std::string(kUninstallerFileName), services);
}

enum class FolderOutcome { done, retry };

// One attempt of step 4; `last_error` keeps why an attempt did not finish.
FolderOutcome remove_folder_once(const fs::path& folder, const RemovalServices& services,
                                 std::string& last_error) {
  UniqueFd parent_fd(open_folder_without_links(folder.parent_path()));
  if (parent_fd.get() < 0) {
    if (errno == ENOENT) return FolderOutcome::done;
    last_error = os_error_text(errno);
    return FolderOutcome::retry;
  }
  const std::string name = folder.filename().string();
  UniqueFd folder_fd(open_child_folder(parent_fd.get(), name.c_str()));
  if (folder_fd.get() < 0) {
    if (errno == ENOENT) return FolderOutcome::done;
    last_error = os_error_text(errno);
    return FolderOutcome::retry;
  }
  if (Status removed = remove_owned_entries(folder_fd.get(), services); !removed) {
    last_error = removed.error();
    return FolderOutcome::retry;
  }
  int list_error = 0;
  const std::vector<std::string> kept = list_entries(folder_fd.get(), list_error);
  if (list_error != 0 || !kept.empty()) {
    services.debug_log("installation files removed; " + std::to_string(kept.size()) +
                       " other entries kept in " + folder.string());
    return FolderOutcome::done;
  }
  if (services.unlink_entry(parent_fd.get(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
    services.debug_log("installation files removed; empty directory remains at " + folder.string() + ": " +
                       os_error_text(errno));
  }
  return FolderOutcome::done;
}

std::string env_value(const RemovalServices& services, const char* name) {
  if (!services.env) return {};
  return services.env(name).value_or("");
}

// Recursive delete that never follows a link: a link (also at the top) is removed as a link.
void remove_tree(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

void remove_desktop_entry(const fs::path& desktop) {
  struct stat info {};
  const fs::path entry = desktop / "Nolu Moxle.desktop";
  if (::lstat(entry.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(entry.c_str());
}

}  // namespace

const std::vector<ToolRun>& removal_tool_runs() {
  static const std::vector<ToolRun> kRuns{
      {"reg", {"delete", R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\NoluMoxle)", "/f"}},
      {"reg",
       {"delete", R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\NoluMoxleGlobal)", "/f"}},
      {"reg", {"delete", R"(HKCU\Software\fendral\NoluMoxle)", "/f"}},
      {"reg", {"delete", R"(HKCU\Software\fendral\NoluMoxleGlobal)", "/f"}},
      {"reg", {"delete", R"(HKCU\Software\Classes\nolu-buddy)", "/f"}},
      {"reg", {"delete", R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Run)", "/v", "Nolu Moxle", "/f"}},
      {"schtasks", {"/Delete", "/F", "/TN", R"(NoluMoxle\ElevatedAutostart)"}},
      {"schtasks", {"/Delete", "/F", "/TN", R"(NoluMoxleGlobal\ElevatedAutostart)"}},
  };
  return kRuns;
}

Status check_removal_path(const fs::path& install_dir) {
  return setup_shells::check_install_path_safety(install_dir);
}

int open_folder_without_links(const fs::path& folder) {
  const int fd =
      open_beneath(AT_FDCWD, folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, RESOLVE_NO_SYMLINKS);
  return fd < 0 && errno == ENOSYS ? open_by_components(folder) : fd;
}

Status ensure_uninstaller_present(const fs::path& install_dir) {
  if (Status safe = check_removal_path(install_dir); !safe) return safe;
  UniqueFd folder(open_folder_without_links(trimmed(install_dir)));
  if (folder.get() < 0) return Error{std::string(kUninstallerMissingError)};
  struct stat info {};
  const std::string name(kUninstallerFileName);
  if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
    return Error{std::string(kUninstallerMissingError)};
  return ok_status();
}

Status remove_installation(const fs::path& install_dir, bool delete_user_data,
                           const RemovalServices& services) {
  if (Status present = ensure_uninstaller_present(install_dir); !present) return present;
  auto running = services.find_running_app_pids(install_dir);
  if (!running) return Error{running.error()};
  if (!running.value().empty()) return Error{std::string(kAppRunningError)};
  if (Status safe = check_removal_path(install_dir); !safe) return safe;

  const fs::path folder = trimmed(install_dir);
  std::string last_error;
  for (int attempt = 1;; ++attempt) {
    if (remove_folder_once(folder, services, last_error) == FolderOutcome::done) break;
    if (attempt == kRemovalAttempts) return Error{"无法删除 " + install_dir.string() + "：" + last_error};
    services.sleep(kRemovalPause);
  }

  if (const std::string home = env_value(services, "USERPROFILE"); !home.empty())
    remove_desktop_entry(fs::path(home) / "Desktop");
  const std::string local = env_value(services, "LOCALAPPDATA");
  if (!local.empty()) {
    remove_tree(fs::path(local) / "applications" / "NoluMoxle");
    remove_tree(fs::path(local) / "applications" / "NoluMoxleGlobal");
  }
  if (delete_user_data && !services.data_identifier.empty()) {
    if (const std::string roaming = env_value(services, "APPDATA"); !roaming.empty())
      remove_tree(fs::path(roaming) / services.data_identifier);
    if (!local.empty()) remove_tree(fs::path(local) / services.data_identifier);
  }
  for (const ToolRun& run : removal_tool_runs()) services.run_tool(run);
  return ok_status();
}

RemovalServices system_removal_services(const fs::path& tools_folder, std::string data_identifier) {
  RemovalServices services;
  services.sleep = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
  services.unlink_entry = [](int folder_fd, const char* name, int flags) {
    return ::unlinkat(folder_fd, name, flags);
  };
  services.run_tool = [tools_folder](const ToolRun& run) {
    (void)run_child_program(tools_folder / run.program, run.args, kRemovalToolLimit);
  };
  services.env = process_environment();
  services.debug_log = [](std::string_view line) { setup_shells::write_uninstaller_debug_log(line); };
  services.data_identifier = std::move(data_identifier);
  return services;
}

}  // namespace nolu::uninstaller_shell
