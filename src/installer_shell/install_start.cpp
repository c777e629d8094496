#include "installer_shell/install_start.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "installer_shell/debug_log.h"
#include "installer_shell/executable_digest.h"
#include "installer_shell/install_path_checks.h"
#include "installer_shell/payload_metadata.h"
#include "lib/storage/registry_store.h"
#include "updater/unicode_trim.h"

namespace nolu::installer_shell {

namespace {

namespace fs = std::filesystem;

std::string system_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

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

// Creates `name` in our own folder exclusively, never through a link (a
// leftover of an earlier run is removed first), and writes `bytes`.
Status write_private_file(const fs::path& folder, const std::string& name, std::string_view bytes,
                          mode_t mode) {
  const fs::path path = folder / name;
  (void)::unlink(path.c_str());
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) return fail(system_error_text(errno));
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int code = written < 0 ? errno : ENOSPC;
      ::close(fd);
      (void)::unlink(path.c_str());
      return fail(system_error_text(code));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    const int code = errno;
    (void)::unlink(path.c_str());
    return fail(system_error_text(code));
  }
  return ok_status();
}

std::string progress_file_name() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto nanos =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count());
  return "nsis-progress-" + std::to_string(::getpid()) + "-" + std::to_string(nanos) + ".status";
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

  // A damaged payload never runs: its digest is checked before it is written.
  auto package_digest = read_package_digest(services.metadata);
  if (!package_digest)
    return give_up("INSTALL_PAYLOAD_EXTRACT_FAILED", "the metadata holds no package digest");
  ExecutableDigester digester;
  digester.update(services.package);
  if (!digest_matches(package_digest.value(), digester.finish()))
    return give_up("INSTALL_PAYLOAD_EXTRACT_FAILED", "the carried package does not match its digest");
  if (Status written = write_private_file(temp_folder.value(), "NoluMoxleSetup.exe", services.package, 0700);
      !written)
    return give_up("INSTALL_PAYLOAD_EXTRACT_FAILED", written.error());
  const std::string progress_name = progress_file_name();
  if (Status created = write_private_file(temp_folder.value(), progress_name, {}, 0600); !created)
    return give_up("INSTALL_PROGRESS_CHANNEL_FAILED", created.error());

  emit_installer_status(state, services.emit_status, "preparing", 5, "正在准备安装");
  SilentInstallJob job;
  job.install_dir = folder;
  job.ota_update = payload.ota_update;
  job.installer_path = temp_folder.value() / "NoluMoxleSetup.exe";
  job.progress_path = temp_folder.value() / progress_name;
  job.forwarded_args = mode.args;
  job.restart_requested = mode.restart_requested;
  job.expected_main_binary_sha256 = expected.value();
  job.package_sha256 = package_digest.value();
  job.locale = payload.locale;
  job.desktop_shortcut_flag = payload.create_desktop_shortcut ? "1" : "0";
  job.start_menu_shortcut_flag = payload.create_start_menu_shortcut ? "1" : "0";
  job.app_identifier = payload.domestic ? "com.fendral.nolumoxle.cn" : "com.fendral.nolumoxle.global";
  services.start_worker(std::move(job), lock);
  return ok_status();
}

}  // namespace nolu::installer_shell
