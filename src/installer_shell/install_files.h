#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace nolu::installer_shell {

/// The two files an install writes into the per-user temporary folder.
struct InstallFiles {
  std::filesystem::path installer_path;
  std::filesystem::path progress_path;
};

/// Checks the carried package against `package_sha256`, writes it as
/// NoluMoxleSetup.exe (a damaged package is never written, a partial one is
/// removed) and creates a new empty progress file, both in `temp_folder`.
/// Fails with the bare code, the detail written to the debug log:
/// "INSTALL_PAYLOAD_EXTRACT_FAILED" or "INSTALL_PROGRESS_CHANNEL_FAILED".
Result<InstallFiles> write_install_files(const std::filesystem::path& temp_folder, std::string_view package,
                                         const std::string& package_sha256);

}  // namespace nolu::installer_shell
