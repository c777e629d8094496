#include "framework/plugins/plugin_rules.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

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
               {"/d/l?gs", "/d/logs", true},
               {"/d/l?gs", "/d/l/gs", false},
               {"/d/*.log", "/d/.log", true},
               {"/d/*.log", "/d/a/b.log", false},
               {"/d/**/x.log", "/d/a/b/x.log", true},
               {"/d/**/x.log", "/d/x.log", false},
               {"/d/**x.log", "/d/x.log", true},
               {"/d/**/*.log", "/d/a/b/c.log", true},
               {"/d/**/*.log", "/d/a/b/c.log/e", false},
               {"/d/*/**", "/d/a", true},
               {"/d/*/*/*", "/d/a/b", false},
               {"**", "", true},
               {"*", "/", false},
               {"", "", true},
               {"", "/", false}};
  for (const auto& c : cases)
    EXPECT_EQ(scope_glob_match(c.pattern, c.path), c.match) << c.pattern << " " << c.path;
}

// The matcher's definition, one case per pattern token, tried on every split:
// exponential, so only for short inputs.
bool glob_by_definition(std::string_view pattern, std::string_view text) {
  if (pattern.empty()) return text.empty();
  if (pattern.starts_with("**")) {
    for (std::size_t i = 0; i <= text.size(); ++i)
      if (glob_by_definition(pattern.substr(2), text.substr(i))) return true;
    return false;
  }
  if (pattern.starts_with("/**") && text.empty()) return glob_by_definition(pattern.substr(3), text);
  if (pattern[0] == '*') {
    for (std::size_t i = 0; i <= text.size() && text.substr(0, i).find('/') == std::string_view::npos; ++i)
      if (glob_by_definition(pattern.substr(1), text.substr(i))) return true;
    return false;
  }
  if (text.empty()) return false;
  if (pattern[0] == '?' ? text[0] == '/' : pattern[0] != text[0]) return false;
  return glob_by_definition(pattern.substr(1), text.substr(1));
}

// Every string up to `length` characters over `alphabet`.
std::vector<std::string> all_strings(std::string_view alphabet, std::size_t length) {
  std::vector<std::string> out = {""};
  for (std::size_t start = 0; start < out.size(); ++start) {
    if (out[start].size() == length) continue;
    for (char c : alphabet) out.push_back(out[start] + c);
  }
  return out;
}

TEST(Opener, path_globs_agree_with_their_definition_on_every_short_input) {
  const auto patterns = all_strings("a/*?", 6);
  const auto texts = all_strings("ab/", 5);
  std::size_t disagreements = 0;
  for (const auto& pattern : patterns) {
    for (const auto& text : texts) {
      if (scope_glob_match(pattern, text) == glob_by_definition(pattern, text)) continue;
      if (++disagreements <= 10) ADD_FAILURE() << "pattern \"" << pattern << "\" text \"" << text << "\"";
    }
  }
  EXPECT_EQ(disagreements, 0u);
}

TEST(Opener, globs_with_many_stars_answer_without_trying_every_split) {
  // Backtracking through every split of 40 characters among 12 stars never ends.
  const std::string run(40, 'a');
  std::string stars, double_stars, mixed;
  for (int i = 0; i < 12; ++i) {
    stars += "*a";
    double_stars += "**a";
    mixed += i % 2 ? "*a" : "**a";
  }
  struct Case {
    std::string pattern, text;
    bool match;
  } cases[] = {
      {stars + "b", run, false},
      {stars + "b", run + "b", true},
      {stars, run, true},
      {double_stars + "b", run, false},
      {double_stars + "b", run + "/" + run + "b", true},
      {mixed + "b", run + "/" + run, false},
      {"/d/**/" + stars + "/x", "/d/e/f/" + run + "/" + run + "/y", false},
      {"/d/**/" + stars + "/x", "/d/e/f/" + run + "/" + run + "/x", true},
      {stars + "b", run + "/b", false},  // a single star never crosses "/"
  };
  for (const auto& c : cases)
    EXPECT_EQ(scope_glob_match(c.pattern, c.text), c.match) << c.pattern << " " << c.text;

  GlobalScope opener{"opener", {"main"}, {"https://" + stars + "/b"}, {}};
  EXPECT_FALSE(check_opener_url("https://" + run + "/c", {&opener}).ok());
  EXPECT_TRUE(check_opener_url("https://" + run + "/" + run + "/b", {&opener}).ok());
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
