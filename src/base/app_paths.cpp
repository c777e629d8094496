#include "base/app_paths.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

namespace nolu {
namespace {

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string xdg_folder(const EnvLookup& env, const std::string& name, const std::string& home,
                       const std::string& default_below_home) {
  auto value = env(name);
  if (value && !value->empty() && value->front() == '/') return without_trailing_slashes(*value);
  return (home == "/" ? std::string() : home) + "/" + default_below_home;
}

bool is_unset(const EnvLookup& env, const std::string& name) {
  auto value = env(name);
  return !value || value->empty();
}

}  // namespace

AppFolders resolve_app_folders(const EnvLookup& env) {
  auto home_value = env("HOME");
  std::string home = home_value && !home_value->empty() ? without_trailing_slashes(*home_value) : "/";
  return AppFolders{
      .roaming_app_data = xdg_folder(env, "XDG_CONFIG_HOME", home, ".config"),
      .local_app_data = xdg_folder(env, "XDG_DATA_HOME", home, ".local/share"),
      .user_profile = home,
  };
}

std::vector<std::pair<std::string, std::string>> missing_folder_variables(const EnvLookup& env) {
  AppFolders folders = resolve_app_folders(env);
  std::vector<std::pair<std::string, std::string>> missing;
  if (is_unset(env, "APPDATA")) missing.emplace_back("APPDATA", folders.roaming_app_data);
  if (is_unset(env, "LOCALAPPDATA")) missing.emplace_back("LOCALAPPDATA", folders.local_app_data);
  if (is_unset(env, "USERPROFILE")) missing.emplace_back("USERPROFILE", folders.user_profile);
  return missing;
}

EnvLookup process_environment() {
  return [](const std::string& name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name.c_str())) return std::string(value);
    if (name == "HOME") {
      if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return std::string(entry->pw_dir);
    }
    return std::nullopt;
  };
}

void export_app_folder_variables() {
  for (const auto& [name, value] : missing_folder_variables(process_environment())) {
    setenv(name.c_str(), value.c_str(), 1);
  }
}

}  // namespace nolu
