#pragma once

#include <functional>
#include <string_view>

#include "base/result.h"
#include "installer_shell/installer_status.h"
#include "installer_shell/launch_mode.h"

namespace nolu::installer_shell {

/// launch_installed_app: the program of the last completed install, checked
/// against the metadata's digest on an open descriptor and started from that
/// descriptor, detached in its own session, with the forwarded arguments and
/// one "--installer-locale=". Bare codes only; details go to `debug_log`.
Status launch_installed_app(InstallerRunState& state, const InstallerLaunchMode& mode,
                            std::string_view locale, std::string_view metadata,
                            const std::function<void(std::string_view)>& debug_log);

}  // namespace nolu::installer_shell
