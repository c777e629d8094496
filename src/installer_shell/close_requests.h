#pragma once

#include "installer_shell/installer_status.h"

namespace nolu::installer_shell {

/// A request to close the installer's window: logs "window close requested"
/// and tells whether it may go ahead (not while an install runs).
bool allow_window_close(InstallerRunState& state);

/// A request to end the program (its window has closed, or a signal came):
/// logs "application exit requested" and tells whether it may go ahead (not
/// while an install runs).
bool allow_application_exit(InstallerRunState& state);

}  // namespace nolu::installer_shell
