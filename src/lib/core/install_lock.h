#pragma once

#include <filesystem>

namespace nolu {

/// Takes the install lock ("NoluMoxleSetup.lock" in the installer's per-user
/// temporary folder) without waiting: the open descriptor that holds it, or
/// -1 when another install holds it. The installer shell and its package hold it.
int take_install_lock(const std::filesystem::path& temp_folder);

}  // namespace nolu
