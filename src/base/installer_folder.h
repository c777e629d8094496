#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace nolu {

/// ${TMPDIR:-/tmp}/NoluMoxleInstaller-<uid>, the per-user folder the setup
/// shells keep their logs in and the updater stages installers in. `tmpdir`
/// counts only when it is an absolute path. Created 0700 (with its missing
/// parents) when it does not exist; refused when it is a link, not a folder
/// or another user's. A folder of ours that others may enter is closed to them.
Result<std::filesystem::path> installer_temp_folder(const std::optional<std::string>& tmpdir, uid_t uid);

}  // namespace nolu
