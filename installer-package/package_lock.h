#pragma once

#include <sys/types.h>

#include <filesystem>

#include "lib/core/install_lock.h"

// The install lock the installer shell takes ("NoluMoxleSetup.lock" in the
// folder install_lock_folder gives) is held by the package too: when the
// shell ends while the package runs, no second install starts beside it.
namespace nolu::package {

/// Holds the lock of `folder`: through `inherited` when that descriptor is the
/// lock file (the shell passes the one it holds), else by taking it anew. The
/// descriptor that holds it, kept open for the run; -1 when another run holds it.
int hold_install_lock(const std::filesystem::path& folder, int inherited);

/// The descriptor the installer shell passes the package its lock on.
inline constexpr int kInheritedLockFd = 3;

}  // namespace nolu::package
