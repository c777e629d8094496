#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace nolu::installer_shell {

/// The installer's check of a folder from the page or found for an update, on
/// this system's paths: blank or relative text is "INSTALL_PATH_INVALID", a
/// NUL or a double quote "INSTALL_PATH_UNSUPPORTED_CHARACTERS", then
/// check_install_path_safety. The text is used as it is, never trimmed.
Status validate_install_path(std::string_view text);

/// The structural core both shells use: "INSTALL_PATH_NOT_ABSOLUTE",
/// "INSTALL_PATH_PARENT_REFERENCE" for any "..", "INSTALL_PATH_ROOT" when no
/// component names a folder or the existing path resolves (links followed)
/// to "/". A path that cannot be resolved yet (not there) passes.
Status check_install_path_safety(const std::filesystem::path& path);

/// Whether the folder already holds an installation: the first of
/// "uninstall.exe", "NoluMoxle.exe" and "Nolu Moxle.exe" that is a regular
/// file (links followed) answers true. The folder is validated first.
Result<bool> inspect_install_directory(std::string_view install_path);

}  // namespace nolu::installer_shell
