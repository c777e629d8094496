// plugin:path|resolve_directory on the Windows-named folder variables.
#include "framework/plugins/path_rules.h"

#include <map>

#include <gtest/gtest.h>

namespace nolu::framework {
namespace {

PathEnvLookup env_of(std::map<std::string, std::string> values) {
  return [values = std::move(values)](const std::string& name) -> std::optional<std::string> {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

const PathEnvLookup kEnv = env_of({{"APPDATA", "/home/u/.config"},
                                   {"LOCALAPPDATA", "/home/u/.local/share/"},
                                   {"USERPROFILE", "/home/u"},
                                   {"TMPDIR", "/var/tmp"}});

TEST(PathRules, BaseDirectoriesByNumber) {
  struct Case {
    int directory;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {2, "/home/u/.local/share"},
      {3, "/home/u/.config"},
      {4, "/home/u/.config"},
      {5, "/home/u/.local/share"},
      {12, "/var/tmp"},
      {13, "/home/u/.config/com.example.app"},
      {14, "/home/u/.config/com.example.app"},
      {15, "/home/u/.local/share/com.example.app"},
      {16, "/home/u/.local/share/com.example.app"},
      {17, "/home/u/.local/share/com.example.app/logs"},
      {18, "/home/u/Desktop"},
      {21, "/home/u"},
  };
  for (const Case& c : cases) {
    auto folder = resolve_base_directory(c.directory, std::nullopt, "com.example.app", kEnv);
    ASSERT_TRUE(folder.ok()) << c.directory << ": " << folder.error();
    EXPECT_EQ(folder.value(), c.expected) << c.directory;
  }
}

TEST(PathRules, JoinsARelativePathThatStaysInside) {
  EXPECT_EQ(resolve_base_directory(5, "NoluMoxleGlobal", "x", kEnv).value(),
            "/home/u/.local/share/NoluMoxleGlobal");
  EXPECT_EQ(resolve_base_directory(5, "a/./b/", "x", kEnv).value(), "/home/u/.local/share/a/b");
  EXPECT_EQ(resolve_base_directory(5, "", "x", kEnv).value(), "/home/u/.local/share");
  EXPECT_FALSE(resolve_base_directory(5, "../escape", "x", kEnv).ok());
  EXPECT_FALSE(resolve_base_directory(5, "a/../../b", "x", kEnv).ok());
  EXPECT_FALSE(resolve_base_directory(5, "/etc", "x", kEnv).ok());
}

TEST(PathRules, RefusesWhatItCannotName) {
  auto unknown = resolve_base_directory(1, std::nullopt, "x", kEnv);
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), "unsupported base directory 1");
  auto unset = resolve_base_directory(5, std::nullopt, "x", env_of({}));
  ASSERT_FALSE(unset.ok());
  EXPECT_EQ(unset.error(), "LOCALAPPDATA is unavailable");
  EXPECT_FALSE(resolve_base_directory(3, std::nullopt, "x", env_of({{"APPDATA", "relative"}})).ok());
  EXPECT_EQ(resolve_base_directory(12, std::nullopt, "x", env_of({})).value(), "/tmp");
}

}  // namespace
}  // namespace nolu::framework
