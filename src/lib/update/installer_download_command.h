#pragma once

#include <string>

#include "base/result.h"
#include "lib/commands/command_dispatcher.h"
#include "updater/installer_download.h"
#include "updater/updater_runtime.h"

namespace nolu {

inline constexpr char kInstallerDownloadProgressEvent[] = "plim-installer-download-progress";

/// What the command works with in this program: the user's own temporary
/// folder ($TMPDIR, else /tmp), the updater's signing key, trusted
/// certificates and version, and a start of the installer in its own session.
updater::InstallerDownloadEnvironment installer_download_environment(ProgramContext& program,
                                                                     const updater::UpdaterRuntime& runtime);

/// The command download_and_open_installer: the installer's path, or the
/// error text; the percents go to every window as bare numbers.
Result<std::string> download_and_open_installer_command(ProgramContext& program, WindowContext& windows,
                                                        const updater::UpdaterRuntime& runtime,
                                                        const std::string& url);

}  // namespace nolu
