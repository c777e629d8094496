#include "installer_shell/close_requests.h"

#include "installer_shell/debug_log.h"

namespace nolu::installer_shell {

bool allow_window_close(InstallerRunState& state) {
  write_installer_debug_log("window close requested");
  return !state.running.load();
}

bool allow_application_exit(InstallerRunState& state) {
  write_installer_debug_log("application exit requested");
  return !state.running.load();
}

}  // namespace nolu::installer_shell
