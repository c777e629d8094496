#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

#include "base/app_paths.h"

namespace nolu {

/// The folder of the install lock, the same for every run of this user
/// whatever its TMPDIR: the runtime folder ($XDG_RUNTIME_DIR) when it is a
/// folder of this user closed to others, as the single-instance name uses it;
/// else "NoluMoxleInstaller" in the user's cache folder ($XDG_CACHE_HOME, or
/// ~/.cache), made 0700 when missing. None when neither is such a folder.
std::optional<std::filesystem::path> install_lock_folder(const EnvLookup& env, uid_t uid);

/// Takes the install lock ("NoluMoxleSetup.lock" in `folder`) without
/// waiting: the open descriptor that holds it, or -1 when another install
/// holds it. The installer shell and its package hold it.
int take_install_lock(const std::filesystem::path& folder);

}  // namespace nolu
