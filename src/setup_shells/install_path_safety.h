#pragma once

#include <filesystem>

#include "base/result.h"

namespace nolu::setup_shells {

/// The structural check of an installation folder both shells make:
/// "INSTALL_PATH_NOT_ABSOLUTE", "INSTALL_PATH_PARENT_REFERENCE" for any "..",
/// "INSTALL_PATH_ROOT" when no component names a folder or the existing path
/// resolves (links followed) to "/". A path that cannot be resolved yet (not
/// there) passes.
Status check_install_path_safety(const std::filesystem::path& path);

}  // namespace nolu::setup_shells
