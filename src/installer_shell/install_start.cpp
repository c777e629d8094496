#include "installer_shell/install_start.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>

#include "base/text.h"
#include "installer_shell/install_files.h"
#include "installer_shell/install_path_checks.h"
#include "installer_shell/payload_metadata.h"
#include "lib/commands/command_dispatcher.h"
#include "lib/core/install_lock.h"
#include "lib/storage/registry_store.h"
#include "setup_shells/debug_log.h"
#include "updater/unicode_trim.h"

namespace nolu::installer_shell {

namespace {

namespace fs = std::filesystem;

bool names_regular_file(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool is_program_name(const std::string& name) { return equals_ignoring_case(name, "nolumoxle.exe"); }

// Writes the files and reports "preparing", 5; a fault escaping it becomes a
// failure like any other, so the page is always answered.
Status prepare_install(InstallerRunState& state, const InstallStartServices& services,
                       const fs::path& temp_folder, SilentInstallJob& job) {
  try {
    auto files = write_install_files(temp_folder, services.package, job.package_sha256);
    if (!files) return fail(files.error());
    job.installer_path = files.value().installer_path;
    job.progress_path = files.value().progress_path;
    emit_installer_status(state, services.emit_status, "preparing", 5, "正在准备安装");
    return ok_status();
  } catch (const std::exception& fault) {
    return fail(handler_failed_error("start_silent_nsis_install", fault.what()));
  } catch (...) {
    return fail(handler_failed_error("start_silent_nsis_install", "unknown exception"));
  }
}

// On the install's own thread: the files, the answer, then the worker. A
// failure frees the flag and the lock before the page is told, so it may retry at once.
void prepare_then_run(InstallerRunState& state, const InstallStartServices& services,
                      const fs::path& temp_folder, SilentInstallJob job, int lock,
                      const framework::Responder& answer) {
  if (Status prepared = prepare_install(state, services, temp_folder, job); !prepared) {
    state.running.exchange(false);
    ::close(lock);
    answer.reject(prepared.error());
    return;
  }
  answer.resolve(nullptr);
  services.run_worker(std::move(job), lock);
}

}  // namespace

Result<fs::path> resolve_update_folder(const InstallerLaunchMode& mode, bool inland,
                                       const fs::path& registry_folder) {
  if (mode.ota_exe) {
    const fs::path exe(*mode.ota_exe);
    if (!is_program_name(exe.filename().string()) || !names_regular_file(exe) || !exe.has_parent_path())
      return fail("INSTALL_OTA_SOURCE_INVALID");
    return exe.parent_path();
  }
  const std::string key = std::string("Software\\fendral\\") + (inland ? "NoluMoxle" : "NoluMoxleGlobal");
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
                                 const StartSilentNsisPayload& payload, const InstallStartServices& services,
                                 const framework::Responder& answer) {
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

  auto temp_folder = setup_shells::installer_temp_folder(services.env, services.uid);
  if (!temp_folder) return fail(format_install_error("INSTALL_TEMP_DIR_FAILED", temp_folder.error()));
  // The flag is per process; two installers of one user share the install
  // folder (and, with one TMPDIR, the package file): the second one is refused
  // by the lock, which every run of the user finds in the same place.
  auto lock_folder = install_lock_folder(services.env, services.uid);
  if (!lock_folder)
    return fail(format_install_error("INSTALL_TEMP_DIR_FAILED",
                                     "neither the runtime folder nor the cache folder is a private folder"));
  const int lock = take_install_lock(*lock_folder);
  if (lock < 0) return fail("INSTALL_ALREADY_RUNNING");
  if (state.running.exchange(true)) {
    ::close(lock);
    return fail("INSTALL_ALREADY_RUNNING");
  }
  const auto give_up_with = [&](std::string error) {
    state.running.exchange(false);
    ::close(lock);
    return fail(std::move(error));
  };
  {
    std::lock_guard guard(state.result_lock);
    state.result.reset();
  }
  auto package_digest = read_package_digest(services.metadata);
  if (!package_digest)
    return give_up_with(
        format_install_error("INSTALL_PAYLOAD_EXTRACT_FAILED", "the metadata holds no package digest"));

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
  try {
    services.start_thread(
        [&state, services, temp = temp_folder.value(), job = std::move(job), lock, answer]() mutable {
          prepare_then_run(state, services, temp, std::move(job), lock, answer);
        });
  } catch (const std::exception& fault) {
    return give_up_with(handler_failed_error("start_silent_nsis_install", fault.what()));
  }
  return ok_status();
}

}  // namespace nolu::installer_shell
