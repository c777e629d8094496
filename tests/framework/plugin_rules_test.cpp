#include "framework/plugins/plugin_rules.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "framework/menu_spec.h"

namespace nolu::framework {
namespace {

TEST(DeepLink, urls_of_registered_schemes_are_taken_from_the_arguments) {
  nlohmann::json plugins = {{"deep-link", {{"desktop", {{"schemes", {"nolu-buddy"}}}}}}};
  auto schemes = deep_link_schemes(plugins);
  ASSERT_EQ(schemes, std::vector<std::string>{"nolu-buddy"});
  std::vector<std::string> args = {"nolu-buddy://self",         "--flag",
                                   "NOLU-BUDDY://login?code=1", "nolu-buddy:",
                                   "https://example.com",       "nolu-buddyx://a"};
  EXPECT_EQ(deep_link_urls(args, schemes), std::vector<std::string>{"NOLU-BUDDY://login?code=1"});
  EXPECT_TRUE(deep_link_schemes(nlohmann::json::object()).empty());
}

TEST(Autostart, exec_quoting_survives_spaces_and_specials) {
  EXPECT_EQ(desktop_exec_quote("/opt/Nolu Moxle/NoluMoxle"), "\"/opt/Nolu Moxle/NoluMoxle\"");
  EXPECT_EQ(desktop_exec_quote("a\"b$c`d\\e%f"), "\"a\\\\\"b\\\\$c\\\\`d\\\\\\\\e%%f\"");
}

TEST(Autostart, entry_is_written_read_and_removed) {
  auto folder = std::filesystem::temp_directory_path() / ("nolu-autostart-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::string path = autostart_entry_path(folder.string(), "com.example.app");
  EXPECT_EQ(path, (folder / "autostart" / "com.example.app.desktop").string());
  EXPECT_FALSE(autostart_entry_enabled(path));
  std::string text = autostart_desktop_entry("Nolu Moxle", "/opt/n/NoluMoxle", {"--autostart"});
  EXPECT_NE(text.find("Exec=\"/opt/n/NoluMoxle\" \"--autostart\"\n"), std::string::npos);
  ASSERT_TRUE(write_autostart_entry(path, text).ok());
  EXPECT_TRUE(autostart_entry_enabled(path));
  EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  { std::ofstream(path, std::ios::app) << "Hidden=true\n"; }
  EXPECT_FALSE(autostart_entry_enabled(path));
  ASSERT_TRUE(remove_autostart_entry(path).ok());
  EXPECT_FALSE(autostart_entry_enabled(path));
  EXPECT_TRUE(remove_autostart_entry(path).ok());  // already gone is fine
  std::filesystem::remove_all(folder);
}

TEST(Opener, path_globs) {
  struct Case {
    const char* pattern;
    const char* path;
    bool match;
  } cases[] = {{"/d/logs", "/d/logs", true},
               {"/d/logs/**", "/d/logs/a/b.log", true},
               {"/d/logs/**", "/d/logs", true},
               {"/d/logs/*", "/d/logs/a.log", true},
               {"/d/logs/*", "/d/logs/a/b.log", false},
               {"/d/logs/**", "/d/logsx/a", false},
               {"/d/logs", "/d/logs/../etc", false},
               {"/d/l?gs", "/d/logs", true}};
  for (const auto& c : cases)
    EXPECT_EQ(scope_glob_match(c.pattern, c.path), c.match) << c.pattern << " " << c.path;
}

TEST(Opener, scoped_paths_expand_variables_and_honour_deny) {
  PermissionScope logs{1, {"$APPLOG", "$APPLOG/**"}, {"$APPLOG/secret/**"}};
  std::map<std::string, std::string> vars = {{"$APPLOG", "/home/u/.local/share/id/logs"}};
  std::vector<const PermissionScope*> scopes = {&logs};
  EXPECT_TRUE(check_scoped_path("/home/u/.local/share/id/logs", scopes, vars).ok());
  EXPECT_TRUE(check_scoped_path("/home/u/.local/share/id/logs/Nolu Moxle.log", scopes, vars).ok());
  EXPECT_FALSE(check_scoped_path("/home/u/.local/share/id/logs/secret/x", scopes, vars).ok());
  EXPECT_FALSE(check_scoped_path("/home/u/.ssh", scopes, vars).ok());
  EXPECT_TRUE(check_scoped_path("/anything", {}, vars).ok());  // an unscoped grant
  EXPECT_EQ(expand_scope_variables("$APPLOGX/a", vars), "$APPLOGX/a");
}

TEST(Opener, urls_need_a_browser_scheme_and_the_area_scope) {
  GlobalScope opener{
      "opener", {"main"}, {"mailto:*", "tel:*", "http://*", "https://*"}, {"https://blocked.example/*"}};
  std::vector<const GlobalScope*> scopes = {&opener};
  EXPECT_TRUE(check_opener_url("https://example.com/a/b?c", scopes).ok());
  EXPECT_TRUE(check_opener_url("mailto:a@b.c", scopes).ok());
  EXPECT_FALSE(check_opener_url("tel:123", scopes).ok());  // in scope, but not a browser address
  EXPECT_FALSE(check_opener_url("file:///etc/passwd", scopes).ok());
  EXPECT_FALSE(check_opener_url("https://blocked.example/x", scopes).ok());
  GlobalScope narrow{"opener", {"main"}, {"https://docs.example/*"}, {}};
  EXPECT_FALSE(check_opener_url("https://example.com/", {&narrow}).ok());
}

TEST(MenuSpec, command_ids_walk_submenus_in_place_and_skip_separators) {
  MenuSpec menu = {
      MenuItem::plain("a", "A"), MenuItem::separator(),
      MenuItem::submenu("sub", "Sub", {MenuItem::check("b", "B", true), MenuItem::plain("c", "C")}),
      MenuItem::plain("d", "D")};
  EXPECT_EQ(menu_command_ids(menu), (std::vector<std::string>{"a", "b", "c", "d"}));
}

}  // namespace
}  // namespace nolu::framework
