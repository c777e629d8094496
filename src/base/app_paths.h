#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nolu {

/// Reads one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const std::string&)>;

/// The folders the programs know by their Windows names, placed on XDG folders.
struct AppFolders {
  std::string roaming_app_data;  // APPDATA: $XDG_CONFIG_HOME or ~/.config
  std::string local_app_data;    // LOCALAPPDATA: $XDG_DATA_HOME or ~/.local/share
  std::string user_profile;      // USERPROFILE: $HOME
};

/// XDG rules: an unset, empty or relative XDG_*_HOME falls back to its default under HOME.
AppFolders resolve_app_folders(const EnvLookup& env);

/// The APPDATA, LOCALAPPDATA and USERPROFILE values to set, for each one that is unset or empty.
std::vector<std::pair<std::string, std::string>> missing_folder_variables(const EnvLookup& env);

/// The real process environment, with HOME taken from the user database when unset.
EnvLookup process_environment();

/// Sets the missing folder variables in this process, so that code reading them works unchanged.
void export_app_folder_variables();

}  // namespace nolu
