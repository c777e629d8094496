#pragma once

#include "framework/app_context.h"

namespace nolu::uninstaller_shell {

/// The uninstaller's context: identity, its one window, the permission table
/// and the embedded web interface, all compiled in. Throws only on a
/// programming fault (or under the test hook described in the source).
framework::AppContext build_uninstaller_context();

}  // namespace nolu::uninstaller_shell
