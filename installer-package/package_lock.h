#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

// The install lock the installer shell takes ("NoluMoxleSetup.lock" in the
// per-user temporary folder) is held by the package too: when the shell ends
// while the package runs, no second install starts beside it.
namespace nolu::package {

/// The per-user temporary folder of the installer, ${TMPDIR:-/tmp}/NoluMoxleInstaller-<uid>, made 0700
/// when missing; none when it is a link, not a folder or another user's.
std::optional<std::filesystem::path> install_lock_folder(const std::optional<std::string>& tmpdir, uid_t uid);

/// Holds the lock of `folder`: through `inherited` when that descriptor is the
/// lock file (the shell passes the one it holds), else by taking it anew. The
/// descriptor that holds it, kept open for the run; -1 when another run holds it.
int hold_install_lock(const std::filesystem::path& folder, int inherited);

/// The descriptor the installer shell passes the package its lock on.
inline constexpr int kInheritedLockFd = 3;

}  // namespace nolu::package
