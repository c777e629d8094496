#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/app_paths.h"
#include "base/result.h"
#include "framework/invocation.h"
#include "installer_shell/command_records.h"
#include "installer_shell/install_worker.h"
#include "installer_shell/installer_status.h"
#include "installer_shell/launch_mode.h"
#include "lib/core/install_lock.h"

namespace nolu::installer_shell {

/// What the start of an install reads from the built shell and the system.
struct InstallStartServices {
  /// The carried package and the metadata text, constants of the built shell.
  std::string_view package;
  std::string_view metadata;
  EnvLookup env;
  uid_t uid = 0;
  std::filesystem::path registry_folder;
  /// Runs `task` on a new thread of its own, detached: the package is checked
  /// and written there, never on the window's thread.
  std::function<void(std::function<void()> task)> start_thread;
  /// Runs the worker with the prepared job on the calling thread; it releases
  /// the lock when it ends.
  std::function<void(SilentInstallJob job, int lock_fd)> run_worker;
  std::function<void(std::string_view)> debug_log;
  StatusEventSink emit_status;
};

/// The folder of an update: the folder of `/OTAEXE=` (its file named
/// NoluMoxle.exe in any case, existing), else the install-folder key of the
/// edition (the user's, then the machine's) holding a folder with
/// NoluMoxle.exe; "INSTALL_OTA_SOURCE_INVALID" when neither gives one.
Result<std::filesystem::path> resolve_update_folder(const InstallerLaunchMode& mode, bool inland,
                                                    const std::filesystem::path& registry_folder);

/// start_silent_nsis_install: settles and checks the folder, reads the
/// metadata, takes the per-user install lock (install_lock_folder) and the running flag, and
/// returns these checks' failure at once. Otherwise it returns ok and a thread
/// of its own, leaving the calling thread free, writes the package (checked
/// against its digest) and a new progress file into the per-user temporary
/// folder, emits "preparing", 5, resolves `answer` with null and runs the
/// worker; a failure there frees the flag and the lock, then rejects `answer`.
Status start_silent_nsis_install(InstallerRunState& state, const InstallerLaunchMode& mode,
                                 const StartSilentNsisPayload& payload, const InstallStartServices& services,
                                 const framework::Responder& answer);

}  // namespace nolu::installer_shell
