#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "base/app_paths.h"
#include "base/result.h"
#include "lib/storage/registry_document.h"

// The registry of the three programs and their tools: one file per hive in a
// per-user folder, shared by every program of the user. Readers take a shared
// lock, writers an exclusive one for the whole read, change and rename, so
// that two programs changing one hive never lose each other's change. A file
// that cannot be read as a hive answers an error and is never overwritten;
// only an install's writes set a damaged one aside (see below).
namespace nolu {

/// $XDG_CONFIG_HOME/nolu-registry (the roaming application-data folder).
std::filesystem::path registry_folder(const EnvLookup& env);

/// The value, or none when the key or the value is not there.
Result<std::optional<RegistryValue>> read_registry_value(const std::filesystem::path& folder,
                                                         const RegistryKeyPath& key, std::string_view name);
/// Creates the key (and the folder) when needed; replaces a value of that name.
Status write_registry_value(const std::filesystem::path& folder, const RegistryKeyPath& key,
                            std::string_view name, const RegistryValue& value);
/// A hive file that could not be read as a hive, renamed beside it whole.
struct SetAsideHive {
  std::filesystem::path damaged;  // the hive file
  std::filesystem::path kept_as;  // "<hive file>.damaged-<UTC time>", never an earlier one
};

/// As write_registry_value, for the install: a hive file whose content is not a
/// hive of this store would otherwise fail every install to come, so it is first
/// renamed aside, `set_aside` hears of it, and the value goes into a fresh hive.
/// A link, a folder or an unreadable file in the hive's place still fails the write.
Status write_registry_value_setting_aside_damaged(const std::filesystem::path& folder,
                                                  const RegistryKeyPath& key, std::string_view name,
                                                  const RegistryValue& value,
                                                  const std::function<void(const SetAsideHive&)>& set_aside);
/// False when the key or the value was not there.
Result<bool> delete_registry_value(const std::filesystem::path& folder, const RegistryKeyPath& key,
                                   std::string_view name);
/// Deletes the key with its subkeys; false when it was not there. A hive's root is never deleted.
Result<bool> delete_registry_key(const std::filesystem::path& folder, const RegistryKeyPath& key);

}  // namespace nolu
