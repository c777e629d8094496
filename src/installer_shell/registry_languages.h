#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "lib/core/app_paths.h"

namespace nolu::installer_shell {

// The one registry value the installer reads, through a small reader of the
// per-user registry store: until the shared store exists this reads its
// current-user file directly. A store file (one per hive) is a JSON object of
// key paths, each an object of value names, each {"type", "data"}; a
// "multi_string" holds a list of texts. Key and value names compare without
// regard to ASCII case, as the registry's do.

/// $APPDATA/NoluMoxleRegistry/HKEY_CURRENT_USER.json; nothing without APPDATA.
std::optional<std::filesystem::path> current_user_registry_file(const EnvLookup& env);

/// The value "Languages" of "Control Panel\International\User Profile" as the
/// registry holds a multi-string: each text in UTF-16 followed by a NUL, then
/// a closing NUL. Nothing when the file, the key or the value is missing or
/// unreadable, or the value is of another type.
std::optional<std::u16string> read_user_profile_languages(const std::filesystem::path& hive_file);

}  // namespace nolu::installer_shell
