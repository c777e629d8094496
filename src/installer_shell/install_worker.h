#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "installer_shell/installer_status.h"

namespace nolu::installer_shell {

/// One silent install, owned by its worker.
struct SilentInstallJob {
  std::filesystem::path install_dir;
  bool ota_update = false;
  std::filesystem::path installer_path;
  std::filesystem::path progress_path;
  std::vector<std::string> forwarded_args;
  bool restart_requested = false;
  std::string expected_main_binary_sha256;
  /// The digest the package must have when it is started.
  std::string package_sha256;
  /// The install lock the shell holds: passed on to the package, which holds it too.
  int lock_fd = -1;
  std::string locale;
  std::string desktop_shortcut_flag = "1";
  std::string start_menu_shortcut_flag = "1";
  std::string app_identifier;
};

/// What the worker asks of the system; tests script them.
struct InstallWorkerServices {
  StatusEventSink emit_status;
  std::function<void(std::string_view)> debug_log;
  std::function<Status(const std::filesystem::path&)> request_app_exit;
  std::function<Status(std::string_view identifier, std::string_view locale)> save_locale;
  /// Called last, after the running flag is cleared (the per-user install lock).
  std::function<void()> release;
  std::chrono::milliseconds progress_poll{120};
  std::chrono::milliseconds replace_limit{3000};
  std::chrono::milliseconds replace_pause{200};
};

/// The package's arguments on this system, one per argv entry ("/D=" last);
/// an update forwards each argument after "/P", "/UPDATE", "/ARGS".
std::vector<std::string> package_argv(const SilentInstallJob& job);

/// Carries one install from closing the running program to its final status:
/// the package is checked against its digest and that very file started, its
/// progress followed, its exit judged, the program verified; then the
/// temporary files go, the language and result are recorded, the final status
/// is emitted and only then the running flag is cleared.
void run_silent_install_worker(InstallerRunState& state, SilentInstallJob job,
                               const InstallWorkerServices& services);

}  // namespace nolu::installer_shell
