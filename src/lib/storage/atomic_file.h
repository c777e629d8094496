#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "base/result.h"

namespace nolu {

/// Test seams of an atomic write.
struct AtomicWriteHooks {
  /// Runs after the temporary file is complete and synced, before the rename.
  std::function<void()> before_rename;
  /// When set, the rename is refused with this error number.
  int refuse_rename_errno = 0;
};

/// Writes `bytes` to `temporary` (created or truncated; never through a link,
/// never into anything but a regular file, never waiting), syncs it, renames it
/// over `path` and syncs the folder. On failure `path` keeps its previous
/// content and a temporary file this call wrote is removed; errors are the
/// system's text.
Status write_file_atomically(const std::filesystem::path& path, const std::filesystem::path& temporary,
                             std::string_view bytes, const AtomicWriteHooks& hooks = {});

}  // namespace nolu
