#include "base/app_paths.h"

#include <map>

#include <gtest/gtest.h>

namespace nolu {
namespace {

EnvLookup env_of(std::map<std::string, std::string> vars) {
  return [vars = std::move(vars)](const std::string& name) -> std::optional<std::string> {
    auto it = vars.find(name);
    if (it == vars.end()) return std::nullopt;
    return it->second;
  };
}

struct FolderCase {
  const char* name;
  std::map<std::string, std::string> env;
  AppFolders expected;
};

class ResolveAppFolders : public testing::TestWithParam<FolderCase> {};

TEST_P(ResolveAppFolders, follows_xdg_rules) {
  AppFolders folders = resolve_app_folders(env_of(GetParam().env));
  EXPECT_EQ(folders.roaming_app_data, GetParam().expected.roaming_app_data);
  EXPECT_EQ(folders.local_app_data, GetParam().expected.local_app_data);
  EXPECT_EQ(folders.user_profile, GetParam().expected.user_profile);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveAppFolders,
    testing::Values(FolderCase{"defaults_under_home",
                               {{"HOME", "/home/ana"}},
                               {"/home/ana/.config", "/home/ana/.local/share", "/home/ana"}},
                    FolderCase{
                        "xdg_folders_win",
                        {{"HOME", "/home/ana"}, {"XDG_CONFIG_HOME", "/cfg"}, {"XDG_DATA_HOME", "/data/"}},
                        {"/cfg", "/data", "/home/ana"}},
                    FolderCase{"empty_xdg_is_unset",
                               {{"HOME", "/home/ana"}, {"XDG_CONFIG_HOME", ""}},
                               {"/home/ana/.config", "/home/ana/.local/share", "/home/ana"}},
                    FolderCase{"relative_xdg_is_ignored",
                               {{"HOME", "/home/ana/"}, {"XDG_DATA_HOME", "rel/data"}},
                               {"/home/ana/.config", "/home/ana/.local/share", "/home/ana"}},
                    FolderCase{"root_home", {{"HOME", "/"}}, {"/.config", "/.local/share", "/"}},
                    FolderCase{"no_home", {}, {"/.config", "/.local/share", "/"}}),
    [](const testing::TestParamInfo<FolderCase>& info) { return std::string(info.param.name); });

TEST(MissingFolderVariables, sets_only_unset_or_empty_variables) {
  auto missing =
      missing_folder_variables(env_of({{"HOME", "/home/ana"}, {"APPDATA", "/keep"}, {"LOCALAPPDATA", ""}}));
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(missing, (Pairs{{"LOCALAPPDATA", "/home/ana/.local/share"}, {"USERPROFILE", "/home/ana"}}));
}

}  // namespace
}  // namespace nolu
