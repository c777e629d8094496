// The installer's generated context, so that its configuration files are what
// is tested: identity, the one window, the resolved allow-list, the policy and
// the embedded web interface with its lookup chain.
#include "installer_shell/installer_context.h"

#include <set>

#include <gtest/gtest.h>

#include "framework/content_policy.h"
#include "framework/page_origin.h"
#include "framework/permissions.h"

namespace nolu::installer_shell {
namespace {

using framework::AppContext;
using framework::check_command_permission;

const AppContext& context() {
  static const AppContext built = build_installer_context();
  return built;
}

std::set<std::string> keys_of(const std::string& area, const std::vector<std::string>& commands) {
  std::set<std::string> keys;
  for (const std::string& command : commands) keys.insert("plugin:" + area + "|" + command);
  return keys;
}

// The allow-list the installer's window holds: the framework's default sets,
// four window controls, the folder picker and the opener's default set.
std::set<std::string> expected_keys() {
  std::set<std::string> keys;
  const std::vector<std::pair<std::string, std::vector<std::string>>> areas = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "version",
        "framework_version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_menu",
        "set_show_menu_on_left_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"available_monitors",
        "current_monitor",
        "cursor_position",
        "get_all_windows",
        "inner_position",
        "inner_size",
        "internal_toggle_maximize",
        "is_always_on_top",
        "is_closable",
        "is_decorated",
        "is_enabled",
        "is_focused",
        "is_fullscreen",
        "is_maximizable",
        "is_maximized",
        "is_minimizable",
        "is_minimized",
        "is_resizable",
        "is_visible",
        "monitor_from_point",
        "outer_position",
        "outer_size",
        "primary_monitor",
        "scale_factor",
        "theme",
        "title",
        "minimize",
        "set_size",
        "start_dragging",
        "close"}},
      {"dialog", {"open"}},
      {"opener", {"open_url", "reveal_item_in_dir"}},
  };
  for (const auto& [area, commands] : areas) keys.merge(keys_of(area, commands));
  return keys;
}

TEST(InstallerContext, Identity) {
  EXPECT_EQ(context().product_name, "Nolu Moxle Installer");
  EXPECT_EQ(context().version, "1.0.4");
  EXPECT_EQ(context().identifier, "com.fendral.nolumoxle.installer");
  EXPECT_EQ(context().plugins, nlohmann::json::object());
}

TEST(InstallerContext, OneFixedFramelessTransparentWindow) {
  ASSERT_EQ(context().windows.size(), 1u);
  const framework::WindowConfig& window = context().windows[0];
  EXPECT_EQ(window.label, "installer-shell");
  EXPECT_EQ(window.url, "index.html#/installer");
  EXPECT_EQ(window.title, "Nolu Moxle");
  EXPECT_EQ(window.width, 720.0);
  EXPECT_EQ(window.height, 456.0);
  EXPECT_EQ(window.min_width, 720.0);
  EXPECT_EQ(window.min_height, 456.0);
  EXPECT_FALSE(window.max_width || window.max_height || window.x || window.y);
  EXPECT_TRUE(window.create && window.visible && window.center && window.focus && window.focusable);
  EXPECT_TRUE(window.transparent && window.minimizable && window.closable);
  EXPECT_FALSE(window.decorations || window.shadow || window.resizable || window.maximizable);
  EXPECT_FALSE(window.always_on_top || window.skip_taskbar);
}

TEST(InstallerContext, TheCompanionsIconAt32Pixels) {
  ASSERT_TRUE(context().default_window_icon.has_value());
  EXPECT_EQ(context().default_window_icon->width, 32u);
  EXPECT_EQ(context().default_window_icon->height, 32u);
  EXPECT_EQ(context().default_window_icon->rgba.size(), 4096u);
}

TEST(InstallerContext, TheResolvedAllowListBinds) {
  std::set<std::string> granted;
  for (const auto& grant : context().permissions.grants) {
    EXPECT_EQ(grant.label_pattern, "installer-shell") << grant.command_key;
    EXPECT_FALSE(grant.scope_id.has_value()) << grant.command_key;
    granted.insert(grant.command_key);
  }
  EXPECT_EQ(granted, expected_keys());
  EXPECT_TRUE(context().permissions.denies.empty());
  EXPECT_TRUE(context().permissions.scopes.empty());
  ASSERT_EQ(context().permissions.global_scopes.size(), 1u);
  const auto& opener = context().permissions.global_scopes[0];
  EXPECT_EQ(opener.area, "opener");
  EXPECT_EQ(opener.allow, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_TRUE(opener.deny.empty());
}

TEST(InstallerContext, KeysAreTheWindowsOnly) {
  for (const std::string& key : expected_keys()) {
    EXPECT_TRUE(check_command_permission(context().permissions, key, "installer-shell").allowed) << key;
    for (const char* other : {"main", "installer-shell2", "uninstaller-shell", ""})
      EXPECT_FALSE(check_command_permission(context().permissions, key, other).allowed)
          << key << " " << other;
  }
  for (const char* refused :
       {"plugin:window|maximize", "plugin:window|hide", "plugin:window|set_always_on_top",
        "plugin:window|set_position", "plugin:dialog|save", "plugin:dialog|message",
        "plugin:opener|open_path", "plugin:process|exit", "plugin:updater|check"}) {
    EXPECT_FALSE(check_command_permission(context().permissions, refused, "installer-shell").allowed)
        << refused;
  }
  // A page of another origin reaches no command at all, granted or not.
  EXPECT_TRUE(framework::is_app_origin("app://localhost/index.html#/installer"));
  for (const char* origin : {"http://localhost/index.html", "https://app.localhost/", "app://example/"})
    EXPECT_FALSE(framework::is_app_origin(origin)) << origin;
}

TEST(InstallerContext, PolicyAllowsOwnContentTheCollectorAndTheApiHostOnly) {
  const std::string& policy = context().content_security_policy;
  EXPECT_EQ(policy.rfind("default-src 'self'; ", 0), 0u) << policy;
  for (const char* part : {"script-src 'self';", "object-src 'none';", "form-action 'none'",
                           "frame-src 'none';", "base-uri 'self';"}) {
    EXPECT_NE(policy.find(part), std::string::npos) << part << " in " << policy;
  }
  const auto directive = [&](const std::string& name) {
    const std::size_t at = policy.find(name + " ");
    const std::size_t end = policy.find(';', at);
    return policy.substr(at + name.size() + 1,
                         end == std::string::npos ? std::string::npos : end - at - name.size() - 1);
  };
  // The collector and the API host (failure counters); a test build serves both from one origin.
  const std::string connect = directive("connect-src");
  EXPECT_EQ(connect.find(' '), std::string::npos) << "one origin only: " << connect;
  EXPECT_TRUE(connect.starts_with("http://") || connect.starts_with("https://")) << connect;
  EXPECT_EQ(directive("img-src"), "'self' data: " + connect);
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
}

TEST(InstallerContext, AssetLookupsServeThePageDocumentWithThePolicy) {
  const auto& assets = context().assets;
  const auto index = framework::serve_asset_request(assets, "/index.html");
  ASSERT_TRUE(index.has_value());
  EXPECT_EQ(index->mime_type, "text/html");
  const std::string served =
      framework::apply_content_security_policy(index->bytes, context().content_security_policy);
  EXPECT_NE(served.find("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'self'; "),
            std::string::npos);
  EXPECT_LT(served.find("Content-Security-Policy\" content=\"default-src"), served.find("<script"));

  struct Case {
    std::string path, key;
  };
  for (const Case& c : std::vector<Case>{{"/", "/index.html"},
                                         {"", "/index.html"},
                                         {"/assets/", "/index.html"},
                                         {"/assets/missing-chunk.js", "/index.html"},
                                         {"/installer", "/index.html"},
                                         {"/../index.html", "/index.html"},
                                         {"/favicon.png", "/favicon.png"}}) {
    const auto asset = framework::serve_asset_request(assets, c.path);
    ASSERT_TRUE(asset.has_value()) << c.path;
    EXPECT_EQ(asset->key, c.key) << c.path;
  }
  EXPECT_EQ(framework::serve_asset_request(assets, "/assets/missing-chunk.js")->mime_type, "text/html");

  bool installer_chunk = false;
  for (std::size_t i = 0; i < assets.count; ++i) {
    const std::string_view key = assets.entries[i].key;
    if (key.starts_with("/assets/InstallerPage-") && key.ends_with(".js")) installer_chunk = true;
    const auto bytes = framework::lookup_asset(assets, key);
    ASSERT_TRUE(bytes.has_value()) << key;
    EXPECT_EQ(bytes->size(), assets.entries[i].original_size) << key;
  }
  EXPECT_TRUE(installer_chunk);
}

}  // namespace
}  // namespace nolu::installer_shell
