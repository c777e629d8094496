// Checks the companion's generated context, so the configuration files are
// what is tested: identity, the pet window, plugin settings, the permission
// table with its scopes, the icon and the embedded web interface.
#include "lib/core/main_context.h"

#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/command_route.h"
#include "framework/permissions.h"
#include "framework/plugins/plugin_rules.h"

namespace nolu {
namespace {

using framework::AppContext;
using framework::check_command_permission;

const AppContext& context() {
  static const AppContext built = build_main_context();
  return built;
}

const std::vector<std::string> kAllLabels = {"main",       "panel", "login",   "update",         "toast",
                                             "oss-notice", "about", "setting", "installer-shell"};

bool allowed(const std::string& key, const std::string& label) {
  return check_command_permission(context().permissions, key, label).allowed;
}

std::string base64_decode(const std::string& text) {
  static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int bits = 0, value = 0;
  for (const char c : text) {
    if (c == '=') break;
    const std::size_t digit = kAlphabet.find(c);
    if (digit == std::string::npos) return "<invalid>";
    value = (value << 6) | static_cast<int>(digit);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xff));
    }
  }
  return out;
}

TEST(MainContext, IdentityFollowsTheEdition) {
  EXPECT_EQ(context().product_name, "Nolu Moxle");
  EXPECT_EQ(context().version, "1.0.4");
  EXPECT_EQ(context().identifier, std::string("com.fendral.nolumoxle.") + NOLU_EDITION);
}

TEST(MainContext, PetWindowIsTheOnlyConfiguredWindow) {
  ASSERT_EQ(context().windows.size(), 1u);
  const framework::WindowConfig& main = context().windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.url, "index.html");
  EXPECT_EQ(main.title, "Nolu Moxle");
  EXPECT_EQ(main.width, 400.0);
  EXPECT_EQ(main.height, 400.0);
  EXPECT_FALSE(main.x || main.y || main.min_width || main.min_height || main.max_width || main.max_height);
  // Frameless, shadowless, transparent, above other windows, with a taskbar button,
  // never focused on show and never resized, maximised or minimised.
  EXPECT_TRUE(main.create);
  EXPECT_TRUE(main.visible);
  EXPECT_TRUE(main.transparent);
  EXPECT_TRUE(main.always_on_top);
  EXPECT_TRUE(main.closable);
  EXPECT_TRUE(main.devtools);
  EXPECT_FALSE(main.decorations);
  EXPECT_FALSE(main.shadow);
  EXPECT_FALSE(main.focus);
  EXPECT_FALSE(main.focusable);
  EXPECT_FALSE(main.resizable);
  EXPECT_FALSE(main.maximizable);
  EXPECT_FALSE(main.minimizable);
  EXPECT_FALSE(main.skip_taskbar);
  EXPECT_FALSE(main.center);
}

TEST(MainContext, PluginSettings) {
  const nlohmann::json& plugins = context().plugins;
  ASSERT_EQ(plugins.size(), 2u);
  EXPECT_EQ(plugins.at("deep-link"), nlohmann::json::parse(R"({"desktop":{"schemes":["nolu-buddy"]}})"));

  const nlohmann::json& updater = plugins.at("updater");
  EXPECT_EQ(updater.size(), 3u);
  EXPECT_EQ(updater.at("windows"), nlohmann::json::parse(R"({"installMode":"passive"})"));
  ASSERT_EQ(updater.at("endpoints").size(), 1u);
  const std::string endpoint = updater.at("endpoints")[0].get<std::string>();
  EXPECT_TRUE(
      std::regex_match(endpoint, std::regex(R"(https://[a-z0-9.-]+/app/json-host/latest-global_host\.json)")))
      << endpoint;

  // A minisign public key: base64 of a comment line naming the key id and the key line.
  const std::string pubkey = updater.at("pubkey").get<std::string>();
  EXPECT_EQ(pubkey.size(), 152u);
  const std::string text = base64_decode(pubkey);
  const std::regex minisign_key(
      R"(untrusted comment: minisign public key ([0-9A-F]{16})\n(RW[A-Za-z0-9+/]{54})\n)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(text, match, minisign_key)) << text;
  // The key id of the comment is the one inside the key (little-endian bytes 2..9).
  const std::string key = base64_decode(match[2].str());
  ASSERT_EQ(key.size(), 42u);
  std::string id_hex;
  for (int i = 9; i >= 2; --i) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", static_cast<unsigned char>(key[static_cast<std::size_t>(i)]));
    id_hex += buf;
  }
  EXPECT_EQ(id_hex, match[1].str());
}

TEST(MainContext, DefaultWindowIconIsA32PixelRgbaImage) {
  ASSERT_TRUE(context().default_window_icon.has_value());
  const framework::RgbaImage& icon = *context().default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  ASSERT_EQ(icon.rgba.size(), 4096u);
  const auto alpha = [&](int x, int y) { return icon.rgba[static_cast<std::size_t>((y * 32 + x) * 4 + 3)]; };
  EXPECT_EQ(alpha(0, 31), 0) << "corners are transparent";
  EXPECT_EQ(alpha(16, 18), 255) << "the face is opaque";
}

std::map<std::string, std::set<std::string>> labels_by_key() {
  std::map<std::string, std::set<std::string>> out;
  for (const auto& grant : context().permissions.grants) out[grant.command_key].insert(grant.label_pattern);
  return out;
}

TEST(MainContext, PermissionTableHoldsTheGrantedKeys) {
  const auto keys = labels_by_key();
  EXPECT_EQ(keys.size(), 120u);
  const std::set<std::string> all(kAllLabels.begin(), kAllLabels.end());
  std::size_t for_all = 0;
  for (const auto& [key, labels] : keys) for_all += labels == all ? 1 : 0;
  EXPECT_EQ(for_all, 88u);

  ASSERT_EQ(context().permissions.denies.size(), 1u);
  EXPECT_EQ(context().permissions.denies[0].command_key, "plugin:window|internal_toggle_maximize");
  EXPECT_EQ(context().permissions.denies[0].label_pattern, "main");
}

TEST(MainContext, KeysGrantedToSomeWindowsOnly) {
  const std::map<std::string, std::set<std::string>> expected = {
      {"plugin:autostart|disable", {"main", "panel"}},
      {"plugin:autostart|enable", {"main", "panel"}},
      {"plugin:autostart|is_enabled", {"main", "panel"}},
      {"plugin:deep-link|get_current", {"main", "login"}},
      {"plugin:dialog|open", {"installer-shell"}},
      {"plugin:log|log", {"main", "panel", "login", "update", "toast", "oss-notice", "about", "setting"}},
      {"plugin:opener|open_path", {"main", "panel", "setting"}},
      {"plugin:opener|open_url", {"main", "panel", "login", "update", "setting"}},
      {"plugin:opener|reveal_item_in_dir", {"main", "panel", "setting", "login"}},
      {"plugin:process|exit", {"main", "panel", "update"}},
      {"plugin:process|restart", {"main", "panel", "update"}},
      {"plugin:updater|check", {"main", "panel", "update"}},
      {"plugin:updater|download", {"main", "panel", "update"}},
      {"plugin:updater|download_and_install", {"main", "panel", "update"}},
      {"plugin:updater|install", {"main", "panel", "update"}},
      {"plugin:window|close",
       {"panel", "login", "update", "toast", "oss-notice", "about", "setting", "installer-shell"}},
      {"plugin:window|create", {"main"}},
      {"plugin:window|hide", {"panel", "login", "update", "toast", "oss-notice", "about"}},
      {"plugin:window|minimize", {"installer-shell"}},
      {"plugin:window|set_always_on_top", {"main", "panel", "login", "update", "toast"}},
      {"plugin:window|set_decorations", {"main"}},
      {"plugin:window|set_focus", {"panel", "login", "update", "oss-notice", "about"}},
      {"plugin:window|set_focusable", {"main"}},
      {"plugin:window|set_ignore_cursor_events", {"main", "toast"}},
      {"plugin:window|set_position", {"main", "panel", "login", "update", "toast", "oss-notice", "about"}},
      {"plugin:window|set_size",
       {"main", "panel", "login", "update", "toast", "oss-notice", "about", "installer-shell"}},
      {"plugin:window|set_skip_taskbar", {"main"}},
      {"plugin:window|set_theme", {"main"}},
      {"plugin:window|set_title", {"main", "oss-notice", "about"}},
      {"plugin:window|show", {"panel", "login", "update", "toast", "oss-notice", "about"}},
      {"plugin:window|start_dragging", {"main", "panel", "login", "update", "oss-notice", "about"}},
      {"plugin:window|start_resize_dragging", {"panel"}},
  };
  const auto keys = labels_by_key();
  for (const auto& [key, labels] : expected) {
    const auto found = keys.find(key);
    ASSERT_NE(found, keys.end()) << key;
    EXPECT_EQ(found->second, labels) << key;
  }
}

TEST(MainContext, WindowsSteerOnlyThemselvesButTheNoticesTitleThePetWindow) {
  const auto& table = context().permissions;
  const std::vector<std::string> steering = {
      "plugin:window|close",        "plugin:window|hide",           "plugin:window|show",
      "plugin:window|set_position", "plugin:window|set_size",       "plugin:window|set_always_on_top",
      "plugin:window|set_focus",    "plugin:window|start_dragging", "plugin:window|set_ignore_cursor_events",
      "plugin:window|set_title"};
  for (const std::string& label : kAllLabels) {
    for (const std::string& target : kAllLabels) {
      for (const std::string& key : steering) {
        const bool titles_pet = key == "plugin:window|set_title" && target == "main" &&
                                (label == "about" || label == "oss-notice");
        EXPECT_EQ(framework::may_steer(table, key, label, target), label == target || titles_pet)
            << label << " " << key << " on " << target;
      }
    }
  }
}

TEST(MainContext, PetWindowCannotBeMaximisedByADoubleClick) {
  EXPECT_FALSE(allowed("plugin:window|internal_toggle_maximize", "main"));
  EXPECT_TRUE(allowed("plugin:window|internal_toggle_maximize", "panel"));
  EXPECT_TRUE(
      framework::is_known_command_key(context().permissions, "plugin:window|internal_toggle_maximize"));
}

TEST(MainContext, OpenPathOfThePetWindowCarriesOnlyTheLogFolderScope) {
  const auto decision = check_command_permission(context().permissions, "plugin:opener|open_path", "main");
  ASSERT_TRUE(decision.allowed);
  ASSERT_EQ(decision.scopes.size(), 1u);
  EXPECT_EQ(
      decision.scopes[0]->allow,
      (std::vector<std::string>{"$APPLOG", "$APPLOG/**", "$APPLOCALDATA/logs", "$APPLOCALDATA/logs/**"}));
  EXPECT_TRUE(decision.scopes[0]->deny.empty());
  for (const auto& grant : context().permissions.grants) {
    if (grant.command_key == "plugin:opener|open_path")
      EXPECT_TRUE(grant.scope_id.has_value()) << grant.label_pattern;
  }
}

TEST(MainContext, LogFolderScopesAreNumberedPerScopedGrant) {
  std::map<std::pair<std::string, std::string>, int> ids;
  for (const auto& grant : context().permissions.grants) {
    if (grant.scope_id) ids[{grant.command_key, grant.label_pattern}] = *grant.scope_id;
  }
  const std::map<std::pair<std::string, std::string>, int> expected = {
      {{"plugin:opener|open_path", "main"}, 1},
      {{"plugin:opener|reveal_item_in_dir", "main"}, 2},
      {{"plugin:opener|open_path", "panel"}, 3},
      {{"plugin:opener|reveal_item_in_dir", "panel"}, 4},
      {{"plugin:opener|reveal_item_in_dir", "login"}, 5},
      {{"plugin:opener|open_path", "setting"}, 6},
      {{"plugin:opener|reveal_item_in_dir", "setting"}, 7},
  };
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(context().permissions.scopes.size(), 7u);
}

TEST(MainContext, LoginWindowOpensLinksAndRevealsOnlyTheLogFolder) {
  const auto url = check_command_permission(context().permissions, "plugin:opener|open_url", "login");
  ASSERT_TRUE(url.allowed);
  ASSERT_EQ(url.global_scopes.size(), 1u);
  EXPECT_EQ(url.global_scopes[0]->allow,
            (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_FALSE(allowed("plugin:opener|open_path", "login"));
  // Revealing is held to the log folder in the login window as in the pet window and the panel.
  const std::map<std::string, std::string> variables = {{"$APPLOG", "/home/u/.local/share/f/logs"},
                                                        {"$APPLOCALDATA", "/home/u/.local/share/f"}};
  for (const std::string label : {"main", "panel", "login"}) {
    const auto reveal =
        check_command_permission(context().permissions, "plugin:opener|reveal_item_in_dir", label);
    ASSERT_TRUE(reveal.allowed) << label;
    EXPECT_TRUE(
        framework::check_scoped_path("/home/u/.local/share/f/logs/Nolu Moxle.log", reveal.scopes, variables))
        << label;
    EXPECT_FALSE(framework::check_scoped_path("/home/u/.ssh/id_ed25519", reveal.scopes, variables)) << label;
    EXPECT_FALSE(framework::check_scoped_path("/etc", reveal.scopes, variables)) << label;
  }
}

TEST(MainContext, UpdateWindowOpensTheDownloadPageAndRevealsNothing) {
  // The update page sends the user to the download page in the browser; it shows no file or folder.
  const auto url = check_command_permission(context().permissions, "plugin:opener|open_url", "update");
  ASSERT_TRUE(url.allowed);
  EXPECT_TRUE(framework::check_opener_url("https://dl.nolumoxle.example/download/", url.global_scopes));
  EXPECT_FALSE(framework::check_opener_url("file:///home/u/.ssh/id_ed25519", url.global_scopes));
  EXPECT_FALSE(allowed("plugin:opener|reveal_item_in_dir", "update"));
  EXPECT_FALSE(allowed("plugin:opener|open_path", "update"));
}

TEST(MainContext, CursorPassthroughIsForToastAndPet) {
  EXPECT_TRUE(allowed("plugin:window|set_ignore_cursor_events", "toast"));
  EXPECT_TRUE(allowed("plugin:window|set_ignore_cursor_events", "main"));
  EXPECT_FALSE(allowed("plugin:window|set_ignore_cursor_events", "login"));
  EXPECT_FALSE(allowed("plugin:window|set_ignore_cursor_events", "panel"));
}

TEST(MainContext, InformationWindowsListenButCallNoOpenerUpdaterOrProcess) {
  for (const std::string label : {"about", "oss-notice"}) {
    EXPECT_TRUE(allowed("plugin:event|listen", label)) << label;
    EXPECT_TRUE(allowed("plugin:event|emit", label)) << label;
    for (const std::string key :
         {"plugin:opener|open_url", "plugin:opener|open_path", "plugin:opener|reveal_item_in_dir",
          "plugin:updater|check", "plugin:updater|download", "plugin:updater|install",
          "plugin:updater|download_and_install", "plugin:process|exit", "plugin:process|restart"}) {
      EXPECT_FALSE(allowed(key, label)) << key << " on " << label;
    }
  }
}

TEST(MainContext, UnknownLabelsGetNothing) {
  EXPECT_FALSE(allowed("plugin:event|listen", "stranger"));
  EXPECT_FALSE(allowed("plugin:app|version", ""));
}

TEST(MainContext, EveryCapabilityLabelIsOneAPageMayNotBuildAWindowUnder) {
  for (const std::string& label : kAllLabels)
    EXPECT_TRUE(framework::grants_name_label(context().permissions, label)) << label;
  EXPECT_FALSE(framework::grants_name_label(context().permissions, "stranger"));
}

TEST(MainContext, PagesMayNotSendTheEventsOfTheMenusWindowsAndInput) {
  for (const char* event :
       {"tray-quit", "tray-restart", "dock-open-panel", "panel-open-tab", "login-modal-open", "about-open",
        "key-press", "key-release", "mouse-button", "gamepad-button-press", "app-shortcut",
        "plim-force-update-lock", "deep-link://new-url"})
    EXPECT_TRUE(context().native_events.contains(event)) << event;
  // Pages send these themselves, to one another.
  for (const char* event : {"plim-panel-window-closed", "plim-persist-clicks-before-exit",
                            "plim-persist-clicks-done", "plim-settings-game-mode", "plim-toast"})
    EXPECT_FALSE(context().native_events.contains(event)) << event;
  for (const std::string& event : context().native_events)
    EXPECT_TRUE(framework::is_valid_event_name(event)) << event;
}

TEST(MainContext, EmbeddedWebInterfaceIsWhole) {
  const framework::AssetTable& assets = context().assets;
  ASSERT_GT(assets.count, 0u);
  for (std::size_t i = 0; i < assets.count; ++i) {
    const framework::AssetEntry& entry = assets.entries[i];
    EXPECT_TRUE(entry.key.starts_with("/")) << entry.key;
    if (i > 0) EXPECT_LT(assets.entries[i - 1].key, entry.key) << "keys sorted and unique";
    const auto bytes = framework::lookup_asset(assets, entry.key);
    ASSERT_TRUE(bytes.has_value()) << entry.key;
    EXPECT_EQ(bytes->size(), entry.original_size) << entry.key;
  }
  const auto index = framework::serve_asset_request(assets, "/");
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->key, "/index.html");
  EXPECT_EQ(index->mime_type, "text/html");
  EXPECT_NE(index->bytes.find("id=\"app\""), std::string::npos);
  const auto route = framework::serve_asset_request(assets, "/panel");
  ASSERT_TRUE(route.has_value());
  EXPECT_EQ(route->key, "/index.html");
}

TEST(MainContext, LargeStackThreadBuildsTheSameContext) {
  const AppContext built = create_main_context_on_large_stack();
  EXPECT_EQ(built.identifier, context().identifier);
  EXPECT_EQ(built.windows.size(), context().windows.size());
  EXPECT_EQ(built.permissions.grants.size(), context().permissions.grants.size());
  EXPECT_EQ(built.assets.entries, context().assets.entries);
  EXPECT_EQ(built.plugins, context().plugins);
}

TEST(MainContextDeathTest, FailedCreationExitsWith101AndOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("NOLU_TEST_FORCE_CONTEXT_FAILURE", "1", 1);
        create_main_context_on_large_stack();
      },
      testing::ExitedWithCode(101), "^error: the generated context failed during creation\n$");
}

}  // namespace
}  // namespace nolu
