#pragma once

#include <sys/types.h>

#include <filesystem>

#include "base/result.h"

// Whether anyone but the user can change what an install folder holds: the
// companion later runs programs from it (`reg`, `schtasks`), so a folder that
// another user can write into, or swap for one of their own, is refused.
namespace nolu {

/// Succeeds when only `uid` (and root) can change `folder`'s entries: the
/// folder (links followed; when it does not exist yet, its nearest existing
/// parent) belongs to `uid` or root and no one else may write into it, and no
/// folder above it can be written by others unless it is sticky (then only
/// the owner of an entry can rename it, and every entry on the path belongs
/// to `uid` or root). Group write counts as others' write, except for the
/// user's own private group. The error text says which folder and why.
Status check_folder_writers(const std::filesystem::path& folder, uid_t uid);

/// The same rule for the open folder itself, judged on its descriptor: a
/// folder of `uid` or root that no one else may write into.
Status check_open_folder_writers(int folder_fd, uid_t uid);

}  // namespace nolu
