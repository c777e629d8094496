// The uninstaller's generated context, so that its configuration files are
// what is tested: identity, the one window, storage in memory, the resolved
// allow-list and the policy.
#include "uninstaller_shell/uninstaller_context.h"

#include <set>

#include <gtest/gtest.h>

#include "framework/permissions.h"

namespace nolu::uninstaller_shell {
namespace {

using framework::AppContext;
using framework::check_command_permission;

const AppContext& context() {
  static const AppContext built = build_uninstaller_context();
  return built;
}

TEST(UninstallerContext, IdentityAndStorageOnDisk) {
  EXPECT_EQ(context().product_name, "Nolu Moxle Uninstaller");
  EXPECT_EQ(context().version, "1.0.4");
  EXPECT_EQ(context().identifier, "com.fendral.nolumoxle.uninstaller");
  EXPECT_EQ(context().plugins, nlohmann::json::object());
  // The web view is not private: its storage lives in this identifier's folder.
  EXPECT_FALSE(context().web_storage_in_memory);
}

TEST(UninstallerContext, OneFixedFramelessTransparentWindow) {
  ASSERT_EQ(context().windows.size(), 1u);
  const framework::WindowConfig& window = context().windows[0];
  EXPECT_EQ(window.label, "uninstaller-shell");
  EXPECT_EQ(window.url, "index.html#/uninstaller");
  EXPECT_EQ(window.title, "Nolu Moxle");
  EXPECT_EQ(window.width, 720.0);
  EXPECT_EQ(window.height, 456.0);
  EXPECT_EQ(window.min_width, 720.0);
  EXPECT_EQ(window.min_height, 456.0);
  EXPECT_TRUE(window.create && window.visible && window.center && window.transparent && window.minimizable);
  EXPECT_FALSE(window.decorations || window.shadow || window.resizable || window.maximizable);
  EXPECT_FALSE(window.skip_taskbar);
}

TEST(UninstallerContext, OnlyItsOwnWindowControlsOfTheWindowArea) {
  std::set<std::string> window_commands;
  for (const auto& grant : context().permissions.grants) {
    EXPECT_EQ(grant.label_pattern, "uninstaller-shell") << grant.command_key;
    if (grant.command_key.starts_with("plugin:window|")) window_commands.insert(grant.command_key);
    EXPECT_FALSE(grant.command_key.starts_with("plugin:dialog|") ||
                 grant.command_key.starts_with("plugin:opener|"))
        << grant.command_key;
  }
  for (const char* allowed : {"plugin:window|minimize", "plugin:window|close", "plugin:window|start_dragging",
                              "plugin:event|listen", "plugin:app|version", "plugin:window|scale_factor"}) {
    EXPECT_TRUE(check_command_permission(context().permissions, allowed, "uninstaller-shell").allowed)
        << allowed;
    EXPECT_FALSE(check_command_permission(context().permissions, allowed, "main").allowed) << allowed;
  }
  for (const char* refused : {"plugin:window|set_title", "plugin:window|set_size", "plugin:window|hide",
                              "plugin:window|show", "plugin:window|set_focus", "plugin:dialog|open"}) {
    EXPECT_FALSE(check_command_permission(context().permissions, refused, "uninstaller-shell").allowed)
        << refused;
  }
  EXPECT_TRUE(context().permissions.denies.empty());
}

TEST(UninstallerContext, TheInstallersPolicy) {
  const std::string& policy = context().content_security_policy;
  EXPECT_EQ(policy.rfind("default-src 'self'; ", 0), 0u) << policy;
  EXPECT_NE(policy.find("object-src 'none';"), std::string::npos);
  EXPECT_EQ(policy.find("unsafe-eval"), std::string::npos);
}

}  // namespace
}  // namespace nolu::uninstaller_shell
