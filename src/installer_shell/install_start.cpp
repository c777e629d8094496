#include "installer_shell/install_start.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include "installer_shell/debug_log.h"
#include "installer_shell/install_files.h"
#include "installer_shell/install_path_checks.h"
#include "installer_shell/payload_metadata.h"
#include "lib/storage/registry_store.h"
#include "updater/unicode_trim.h"

namespace nolu::installer_shell {

namespace {

namespace fs = std::filesystem;

bool names_regular_file(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_program_name(const std::string& name) {
  if (name.size() != 13) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(name[i])) != "nolumoxle.exe"[i]) return false;
  }
  return true;
}

// While the package is checked and written the status climbs from 0 to 4;
// 5 follows once both files are in place.
std::uint8_t writing_percent(std::size_t done, std::size_t total) {
  if (total == 0) return 0;
  return static_cast<std::uint8_t>(std::min<std::size_t>(4, done * 5 / total));
}

// On the install's own thread: the files, then the worker. A failure here
// frees the flag and the lock before the page is told, so it may retry at once.
void write_files_then_run(InstallerRunState& state, const InstallStartServices& services,
                          const fs::path& temp_folder, SilentInstallJob job, int lock) {
  std::uint8_t shown = 0;
  auto files = write_install_files(temp_folder, services.package, job.package_sha256,
                                   [&](std::size_t done, std::size_t total) {
                                     const std::uint8_t percent = writing_percent(done, total);
                                     if (percent <= shown) return;
                                     shown = percent;
                                     emit_installer_status(state, services.emit_status, "preparing", percent,
                                                           "正在准备安装");
                                   });
  if (!files) {
    state.running.exchange(false);
    ::close(lock);
    emit_installer_status(state, services.emit_status, "failed", 0, files.error());
    return;
  }
  job.installer_path = files.value().installer_path;
  job.progress_path = files.value().progress_path;
  emit_installer_status(state, services.emit_status, "preparing", 5, "正在准备安装");
  services.run_worker(std::move(job), lock);
}

}  // namespace

int take_install_lock(const fs::path& temp_folder) {
  const fs::path path = temp_folder / "NoluMoxleSetup.lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

Result<fs::path> resolve_update_folder(const InstallerLaunchMode& mode, bool domestic,
                                       const fs::path& registry_folder) {
  if (mode.ota_exe) {
    const fs::path exe(*mode.ota_exe);
    if (!is_program_name(exe.filename().string()) || !names_regular_file(exe) || !exe.has_parent_path())
      return fail("INSTALL_OTA_SOURCE_INVALID");
    return exe.parent_path();
  }
  const std::string key = std::string("Software\\fendral\\") + (domestic ? "NoluMoxle" : "NoluMoxleGlobal");
  for (const RegistryHive hive : {RegistryHive::current_user, RegistryHive::local_machine}) {
    auto value = read_registry_value(registry_folder, {hive, key}, "");
    if (!value || !value.value() || value.value()->type != RegistryValueType::string) continue;
    std::string text = value.value()->text;
    text = text.substr(0, text.find('\0'));
    if (updater::trim_white_space(text).empty()) continue;
    if (!names_regular_file(fs::path(text) / "NoluMoxle.exe")) continue;
    return fs::path(text);
  }
  return fail("INSTALL_OTA_SOURCE_INVALID");
}

Status start_silent_nsis_install(InstallerRunState& state, const InstallerLaunchMode& mode,
                                 const StartSilentNsisPayload& payload,
                                 const InstallStartServices& services) {
  fs::path folder;
  if (payload.ota_update) {
    auto resolved = resolve_update_folder(mode, payload.domestic, services.registry_folder);
    if (!resolved) return fail(resolved.error());
    folder = resolved.value();
    if (Status valid = validate_install_path(folder.string()); !valid) return valid;
  } else {
    if (Status valid = validate_install_path(payload.install_path); !valid) return valid;
    folder = payload.install_path;
  }
  auto expected = read_payload_metadata(services.metadata);
  if (!expected) return fail(expected.error());
  services.debug_log("start_silent_nsis_install accepted");

  auto temp_folder = installer_temp_folder(services.env, services.uid);
  if (!temp_folder) return fail(format_install_error("INSTALL_TEMP_DIR_FAILED", temp_folder.error()));
  // The flag is per process; two installers of one user share the folder and
  // the package file, so the second one is refused by the lock.
  const int lock = take_install_lock(temp_folder.value());
  if (lock < 0) return fail("INSTALL_ALREADY_RUNNING");
  if (state.running.exchange(true)) {
    ::close(lock);
    return fail("INSTALL_ALREADY_RUNNING");
  }
  const auto give_up = [&](std::string_view code, std::string_view detail) {
    state.running.exchange(false);
    ::close(lock);
    return fail(format_install_error(code, detail));
  };
  {
    std::lock_guard guard(state.result_lock);
    state.result.reset();
  }
  auto package_digest = read_package_digest(services.metadata);
  if (!package_digest)
    return give_up("INSTALL_PAYLOAD_EXTRACT_FAILED", "the metadata holds no package digest");

  SilentInstallJob job;
  job.install_dir = folder;
  job.ota_update = payload.ota_update;
  job.forwarded_args = mode.args;
  job.restart_requested = mode.restart_requested;
  job.expected_main_binary_sha256 = expected.value();
  job.package_sha256 = package_digest.value();
  job.locale = payload.locale;
  job.desktop_shortcut_flag = payload.create_desktop_shortcut ? "1" : "0";
  job.start_menu_shortcut_flag = payload.create_start_menu_shortcut ? "1" : "0";
  job.app_identifier = payload.domestic ? "com.fendral.nolumoxle.cn" : "com.fendral.nolumoxle.global";
  // Stored before the answer: the page's first poll never sees the end of an earlier run.
  emit_installer_status(state, services.emit_status, "preparing", 0, "正在准备安装");
  services.start_thread([&state, services, temp = temp_folder.value(), job = std::move(job), lock]() mutable {
    write_files_then_run(state, services, temp, std::move(job), lock);
  });
  return ok_status();
}

}  // namespace nolu::installer_shell
