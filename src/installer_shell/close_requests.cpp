#include "installer_shell/close_requests.h"

#include "setup_shells/debug_log.h"

namespace nolu::installer_shell {

bool allow_window_close(InstallerRunState& state) {
  setup_shells::write_installer_debug_log("window close requested");
  return !state.running.load();
}

bool allow_application_exit(InstallerRunState& state) {
  setup_shells::write_installer_debug_log("application exit requested");
  return !state.running.load();
}

}  // namespace nolu::installer_shell
