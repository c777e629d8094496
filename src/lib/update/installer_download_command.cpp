#include "lib/update/installer_download_command.h"

#include <unistd.h>

#include "lib/windows/desk.h"
#include "updater/install_command.h"
#include "updater/package_staging.h"

namespace nolu {

updater::InstallerDownloadEnvironment installer_download_environment(ProgramContext& program,
                                                                     const updater::UpdaterRuntime& runtime) {
  updater::InstallerDownloadEnvironment environment;
  environment.extra_ca_pem = runtime.download.extra_ca_pem;
  environment.uid = ::getuid();
  environment.staging_base = [places = updater::StagingPlaces{program.environment_variable("TMPDIR"),
                                                              program.environment_variable("XDG_RUNTIME_DIR"),
                                                              program.environment_variable("LOCALAPPDATA")},
                              uid = environment.uid] {
    return updater::installer_staging_folder(places, uid);
  };
  if (runtime.state) {
    environment.public_key = runtime.state->config.pubkey;
    environment.allow_plain_http = runtime.state->config.dangerous_insecure_transport_protocol;
  }
  environment.current_version = runtime.app.current_version;
  environment.start = updater::spawn_detached;
  return environment;
}

Result<std::string> download_and_open_installer_command(ProgramContext& program, WindowContext& windows,
                                                        const updater::UpdaterRuntime& runtime,
                                                        const std::string& url) {
  Desk& desk = windows.desk();
  // A percent that does not arrive is only a missed progress step.
  return updater::download_and_open_installer(
      url, installer_download_environment(program, runtime),
      [&desk](std::uint32_t percent) { (void)desk.emit_event(kInstallerDownloadProgressEvent, percent); });
}

}  // namespace nolu
