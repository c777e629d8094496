#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace nolu::installer_shell {

/// The value "Languages" of "Control Panel\International\User Profile" of the
/// current user, read from the registry store in `registry_folder`, as the
/// registry holds a multi-string: each text in UTF-16 followed by a NUL, then
/// a closing NUL. Nothing when the store cannot be read, the key or the value
/// is missing, or the value is of another type.
std::optional<std::u16string> read_user_profile_languages(const std::filesystem::path& registry_folder);

}  // namespace nolu::installer_shell
