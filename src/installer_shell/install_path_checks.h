#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace nolu::installer_shell {

/// The installer's check of a folder from the page or found for an update, on
/// this system's paths: blank or relative text is "INSTALL_PATH_INVALID", a
/// NUL or a double quote "INSTALL_PATH_UNSUPPORTED_CHARACTERS", then
/// setup_shells::check_install_path_safety. The text is used as it is, never trimmed.
Status validate_install_path(std::string_view text);

/// Whether the folder already holds an installation: the first of
/// "uninstall.exe", "NoluMoxle.exe" and "Nolu Moxle.exe" that is a regular
/// file (links followed) answers true. The folder is validated first.
Result<bool> inspect_install_directory(std::string_view install_path);

}  // namespace nolu::installer_shell
