#include "framework/permissions.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace nolu::framework {
namespace {

TEST(Permissions, LabelGlobMatching) {
  struct Case {
    std::string pattern, label;
    bool matches;
  };
  const std::vector<Case> cases = {
      {"main", "main", true},
      {"main", "mainx", false},
      {"main", "mai", false},
      {"main", "Main", false},
      {"*", "installer-shell", true},
      {"*", "", true},
      {"", "", true},
      {"", "main", false},
      {"m?in", "main", true},
      {"m?in", "min", false},
      {"*-shell", "installer-shell", true},
      {"*-shell", "installer-shell2", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"a*b*c", "abcbc", true},
      {"[mp]anel", "panel", true},
      {"[mp]anel", "xanel", false},
      {"[!p]anel", "panel", false},
      {"[!p]anel", "manel", true},
      {"win[0-9]", "win7", true},
      {"win[0-9]", "winx", false},
      {"[", "[", true},  // an unclosed class is a literal "["
      {"[ab", "a", false},
      // Twelve stars against a long label: answered at once, not by trying every split.
      {"*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(40, 'a'), false},
      {"*a*a*a*a*a*a*a*a*a*a*a*a*b", std::string(40, 'a') + "b", true},
      {"*a*a*a*a*a*a*a*a*a*a*a*a", std::string(12, 'a'), true},
      {"*a*a*a*a*a*a*a*a*a*a*a*a", std::string(11, 'a'), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(label_matches(c.pattern, c.label), c.matches) << c.pattern << " vs " << c.label;
  }
}

PermissionTable fixture() {
  PermissionTable table;
  table.grants = {
      {"plugin:window|show", "*", std::nullopt},
      {"plugin:window|hide", "panel", std::nullopt},
      {"plugin:opener|open_path", "main", 1},
      {"plugin:opener|reveal_item_in_dir", "main", std::nullopt},
      {"plugin:opener|reveal_item_in_dir", "main", 2},
      {"plugin:opener|open_url", "main", std::nullopt},
      {"plugin:opener|open_url", "login", std::nullopt},
  };
  table.denies = {
      {"plugin:window|show", "toast", std::nullopt},
      {"plugin:window|maximize", "*", std::nullopt},
  };
  table.scopes = {{1, {"$APPLOG/**"}, {}}, {2, {"$APPLOCALDATA/logs/**"}, {"$APPLOCALDATA/logs/secret"}}};
  table.global_scopes = {{"opener", {"main"}, {"https://*"}, {}}, {"window", {"*"}, {"x"}, {}}};
  return table;
}

TEST(Permissions, GrantsAreByLabel) {
  const PermissionTable table = fixture();
  EXPECT_TRUE(check_command_permission(table, "plugin:window|hide", "panel").allowed);
  EXPECT_FALSE(check_command_permission(table, "plugin:window|hide", "main").allowed);
  EXPECT_TRUE(check_command_permission(table, "plugin:window|show", "anything").allowed);
  EXPECT_FALSE(check_command_permission(table, "plugin:window|unknown", "main").allowed);
}

TEST(Permissions, DenyWinsOverEveryGrant) {
  const PermissionTable table = fixture();
  const PermissionDecision refused = check_command_permission(table, "plugin:window|show", "toast");
  EXPECT_FALSE(refused.allowed);
  EXPECT_TRUE(refused.scopes.empty());
  EXPECT_TRUE(refused.global_scopes.empty());
  EXPECT_TRUE(check_command_permission(table, "plugin:window|show", "main").allowed);
  EXPECT_FALSE(check_command_permission(table, "plugin:window|maximize", "main").allowed);
}

TEST(Permissions, ScopesOfEveryMatchingGrantTravelWithTheCall) {
  const PermissionTable table = fixture();
  const PermissionDecision open_path = check_command_permission(table, "plugin:opener|open_path", "main");
  ASSERT_TRUE(open_path.allowed);
  ASSERT_EQ(open_path.scopes.size(), 1u);
  EXPECT_EQ(open_path.scopes[0]->id, 1);

  // One grant without a scope and one with: allowed, and the scoped grant's scope travels.
  const PermissionDecision reveal =
      check_command_permission(table, "plugin:opener|reveal_item_in_dir", "main");
  ASSERT_TRUE(reveal.allowed);
  ASSERT_EQ(reveal.scopes.size(), 1u);
  EXPECT_EQ(reveal.scopes[0]->id, 2);
  EXPECT_EQ(reveal.scopes[0]->deny, std::vector<std::string>{"$APPLOCALDATA/logs/secret"});
}

TEST(Permissions, GlobalScopeOfTheAreaGoesOnlyToLabelsThatContributedIt) {
  const PermissionTable table = fixture();
  const PermissionDecision main_url = check_command_permission(table, "plugin:opener|open_url", "main");
  ASSERT_TRUE(main_url.allowed);
  ASSERT_EQ(main_url.global_scopes.size(), 1u);
  EXPECT_EQ(main_url.global_scopes[0]->area, "opener");

  const PermissionDecision login_url = check_command_permission(table, "plugin:opener|open_url", "login");
  ASSERT_TRUE(login_url.allowed);
  EXPECT_TRUE(login_url.global_scopes.empty());
}

TEST(Permissions, AWindowSteersAnotherOnlyWhereATargetGrantNamesBoth) {
  PermissionTable table = fixture();
  table.targets = {{"plugin:window|set_title", "about", "main"}, {"plugin:window|hide", "pan*", "toa[s]t"}};
  struct Case {
    std::string key, label, target;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"plugin:window|hide", "about", "about", true},  // its own window needs no target grant
      {"plugin:window|hide", "about", "main", false},
      {"plugin:window|set_title", "about", "main", true},
      {"plugin:window|set_title", "about", "update", false},
      {"plugin:window|set_title", "toast", "main", false},
      {"plugin:window|set_position", "about", "main", false},
      {"plugin:window|hide", "panel", "toast", true},
      {"plugin:window|hide", "panel", "toasts", false},
      {"plugin:window|show", "panel", "toast", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(may_steer(table, c.key, c.label, c.target), c.allowed)
        << c.key << " " << c.label << " on " << c.target;
  }
}

TEST(Permissions, LabelsThatGrantsAreMeantFor) {
  PermissionTable table = fixture();
  table.targets = {{"plugin:window|set_title", "about", "main"}};
  table.global_scopes.push_back({"opener", {"set?ing"}, {"https://*"}, {}});
  table.grants.push_back({"plugin:window|close", "**", std::nullopt});
  struct Case {
    const char* label;
    bool named;
  };
  const Case cases[] = {
      {"main", true},      // grants of its own
      {"panel", true},     //
      {"about", true},     // a steering grant
      {"setting", true},   // a global scope's pattern
      {"toast", false},    // only denied
      {"created", false},  // only the grants for every window
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(grants_name_label(table, c.label), c.named) << c.label;
}

TEST(Permissions, KnownKeysAreThoseNamedByAGrantOrADeny) {
  const PermissionTable table = fixture();
  EXPECT_TRUE(is_known_command_key(table, "plugin:window|hide"));
  EXPECT_TRUE(is_known_command_key(table, "plugin:window|maximize"));  // only denied
  EXPECT_FALSE(is_known_command_key(table, "plugin:window|fly"));
  EXPECT_FALSE(is_known_command_key(table, "set_main_hit_region"));
}

}  // namespace
}  // namespace nolu::framework
