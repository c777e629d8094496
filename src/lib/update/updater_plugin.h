#pragma once

#include "base/result.h"
#include "framework/application.h"

namespace nolu {

/// Registers the updater plugin area with the registration options of this
/// program (all empty; a test build trusts its own signing key) and the
/// program log at target "updater". An unreadable entry "updater" in the
/// configuration fails with "plugins.updater: " and the reason.
Status install_updater_plugin(framework::Application& app);

}  // namespace nolu
