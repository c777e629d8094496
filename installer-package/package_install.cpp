#include "package_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "desktop_entry.h"
#include "lib/storage/folder_writers.h"
#include "lib/storage/registry_store.h"
#include "package_files.h"

namespace nolu::package {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kMainProgram = "NoluMoxle.exe";
constexpr std::string_view kUninstaller = "uninstall.exe";

// A line break in the folder would break the desktop entries' lines, or add some.
bool has_control_character(std::string_view text) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

RegistryKeyPath user_key(std::string key) { return {RegistryHive::current_user, std::move(key)}; }

std::string quoted(const fs::path& path) { return '"' + path.string() + '"'; }

struct Run {
  const PackageOptions& options;
  const PackageSystem& system;
  fs::path folder;
  std::string previous_main_name;

  void progress(std::string_view line) const { write_progress_line(options.progress_file, line); }
  bool set(const std::string& key, std::string_view name, const RegistryValue& value) const {
    if (system.write_registry) return system.write_registry(user_key(key), name, value).ok();
    // A damaged hive would fail this install and every later one, with nothing to tell the user why.
    return write_registry_value_setting_aside_damaged(system.registry_folder, user_key(key), name, value,
                                                      [this](const SetAsideHive& moved) {
                                                        log("the registry file " + moved.damaged.string() +
                                                            " is damaged: kept as " + moved.kept_as.string() +
                                                            ", a new one is written in its place");
                                                      })
        .ok();
  }
  void log(const std::string& line) const {
    if (system.log) system.log(line);
  }
  std::string uninstall_key() const {
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + system.product_key;
  }
  std::string folder_key() const { return "Software\\fendral\\" + system.product_key; }
  fs::path main_path() const { return folder / kMainProgram; }
};

std::optional<std::string> read_string_value(const Run& run, const std::string& key, std::string_view name) {
  auto value = read_registry_value(run.system.registry_folder, user_key(key), name);
  if (!value || !value.value() || value.value()->type != RegistryValueType::string) return std::nullopt;
  return value.value()->text;
}

fs::path default_folder(const Run& run) {
  if (auto stored = read_string_value(run, run.folder_key(), ""); stored && !stored->empty()) return *stored;
  return run.system.local_app_data / run.system.product_key;
}

// Each stops at the first value not written.
bool register_scheme(const Run& run) {
  const std::string scheme = "Software\\Classes\\nolu-buddy";
  return run.set(scheme, "URL Protocol", registry_string("")) &&
         run.set(scheme, "", registry_string("URL:" + run.system.identifier + " protocol")) &&
         run.set(scheme + "\\DefaultIcon", "", registry_string(quoted(run.main_path()) + ",0")) &&
         run.set(scheme + "\\shell\\open\\command", "", registry_string(quoted(run.main_path()) + " \"%1\""));
}

bool register_uninstall_entry(const Run& run, std::size_t uninstaller_size) {
  const std::string key = run.uninstall_key();
  return run.set(key, "MainBinaryName", registry_string(std::string(kMainProgram))) &&
         run.set(key, "DisplayName", registry_string("Nolu Moxle")) &&
         run.set(key, "DisplayIcon", registry_string(quoted(run.main_path()))) &&
         run.set(key, "DisplayVersion", registry_string(run.system.version)) &&
         run.set(key, "Publisher", registry_string("fendral")) &&
         run.set(key, "InstallLocation", registry_string(quoted(run.folder))) &&
         run.set(key, "UninstallString", registry_string(quoted(run.folder / kUninstaller))) &&
         run.set(key, "NoModify", registry_dword(1)) && run.set(key, "NoRepair", registry_dword(1)) &&
         run.set(key, "EstimatedSize",
                 registry_dword(static_cast<std::uint32_t>(uninstaller_size / 1024) + kEstimatedRestKib));
}

// Letters compared without regard to case, as the file system may.
bool names_a_file_of(const std::vector<SetFile>& files, std::string_view name) {
  for (const SetFile& file : files)
    if (equals_ignoring_case(file.name, name)) return true;
  return false;
}

std::optional<std::string> read_small_file(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  ssize_t got = 0;
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0 && text.size() < 65'536) text.append(buffer, got);
  ::close(fd);
  return text;
}

// One shortcut step: re-point existing entries that start the previous
// program; make the first one only when none was re-pointed.
void shortcut_step(const Run& run, std::string_view option, const std::vector<fs::path>& existing,
                   const fs::path& created) {
  if (option != "1") return;
  const fs::path previous = run.folder / run.previous_main_name;
  bool repointed = false;
  for (const fs::path& entry : existing) {
    auto text = read_small_file(entry);
    if (!text || desktop_entry_target(*text) != previous.string()) continue;
    FolderFd folder(::open(entry.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.fd >= 0 && replace_file(folder.fd, entry.filename().string(),
                                       repoint_desktop_entry(*text, run.main_path().string()), 0644))
      repointed = true;
  }
  if (repointed || run.options.no_shortcuts) return;
  std::error_code ignored;
  fs::create_directories(created.parent_path(), ignored);
  FolderFd folder(::open(created.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd >= 0)
    (void)replace_file(folder.fd, created.filename().string(), desktop_entry_text(run.main_path().string()),
                       0644);
}

void start_menu_step(const Run& run) {
  const fs::path applications = run.system.local_app_data / "applications";
  const fs::path own = applications / run.system.product_key / kDesktopEntryName;
  shortcut_step(run, run.options.start_menu_shortcut, {own, applications / kDesktopEntryName}, own);
}

void desktop_step(const Run& run) {
  const fs::path entry = run.system.user_profile / "Desktop" / kDesktopEntryName;
  shortcut_step(run, run.options.desktop_shortcut, {entry}, entry);
}

}  // namespace

int run_package(const PackageOptions& options, const PackagePayload& payload, const PackageSystem& system) {
  Run run{options, system, {}, std::string(kMainProgram)};
  run.progress("10|preparing");
  run.folder = options.install_dir ? fs::path(*options.install_dir) : default_folder(run);
  if (has_control_character(run.folder.string())) return kExitStopped;
  if (system.hold_install_lock && !system.hold_install_lock()) return kExitStopped;
  run.progress("15|preparing");

  run.progress("20|runtime");
  if (!options.update && !(system.runtime_present && system.runtime_present())) return kExitStopped;

  run.progress("30|main-binary");
  // The companion runs programs from this folder: no one else may write into it.
  if (!check_folder_writers(run.folder, system.uid)) return kExitStopped;
  std::error_code error;
  fs::create_directories(run.folder, error);
  // Judged on what was opened: a link at its name is not followed.
  FolderFd folder(::open(run.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.fd < 0) {
    const int code = errno;
    if (code == ELOOP || code == ENOTDIR) return kExitStopped;
    run.log("cannot open the folder " + run.folder.string() + ": " + std::strerror(code));
    return kExitReplaceFailed;
  }
  if (!check_open_folder_writers(folder.fd, system.uid)) return kExitStopped;
  sweep_temp_files(folder.fd, system.uid);
  // The companion runs the tools from its folder too: without them its uninstaller cannot relaunch.
  const std::vector<SetFile> files{{std::string(kMainProgram), payload.main_program},
                                   {std::string(kUninstaller), payload.uninstaller},
                                   {"reg", payload.reg_tool},
                                   {"schtasks", payload.schtasks_tool}};
  for (const SetFile& file : files)
    if (!replaceable_by(folder.fd, file.name, system.uid)) {
      run.log("not this user's to replace: " + (run.folder / file.name).string());
      return kExitReplaceFailed;
    }
  if (Status replaced = replace_files(folder.fd, files, 0755); !replaced) {
    run.log("cannot put the files in place in " + run.folder.string() + ": " + replaced.error());
    return kExitReplaceFailed;
  }
  run.progress("45|resources");
  run.progress("70|registering");

  // A value not written fails the install: without the scheme, the folder key
  // or the uninstall entry the companion is not installed.
  if (!register_scheme(run)) return kExitStopped;
  run.progress("84|finishing");
  if (!run.set(run.folder_key(), "", registry_string(run.folder.string()))) return kExitStopped;
  // Only an older program of another name goes: never a file just put in place.
  if (auto previous = read_string_value(run, run.uninstall_key(), "MainBinaryName");
      previous && is_plain_file_name(*previous) && !names_a_file_of(files, *previous)) {
    run.previous_main_name = *previous;
    (void)::unlinkat(folder.fd, previous->c_str(), 0);
  }
  if (!register_uninstall_entry(run, payload.uninstaller.size())) return kExitStopped;
  if (!options.update) {
    start_menu_step(run);
    if (options.passive || options.silent) desktop_step(run);
  }
  run.progress("95|shortcuts");

  if (options.update) {
    start_menu_step(run);
    desktop_step(run);
  }
  if (options.run_after && (options.passive || options.silent) && system.start_program)
    system.start_program(run.main_path(), options.forwarded);
  return kExitInstalled;
}

}  // namespace nolu::package
