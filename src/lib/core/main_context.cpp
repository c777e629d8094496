#include "lib/core/main_context.h"

#include <set>
#include <stdexcept>
#include <string>

#include "build_kind/test_hook.h"
#include "framework/context_thread.h"
#include "main_embedded_assets.h"
#include "main_generated_context.h"

namespace nolu {
namespace {

// The events only the companion sends: its menus' choices, its windows shown
// and closed, global input and shortcuts, updates, the desktop, the network
// and deep links. A page that sent one would speak in the program's name (a
// "tray-quit" from any page ended the program). The events pages send as well
// ("plim-panel-window-closed", "plim-persist-clicks-before-exit") are not here.
std::set<std::string, std::less<>> native_events() {
  std::set<std::string, std::less<>> events;
  // the tray and dock menus
  events.insert({"tray-quit", "tray-restart", "tray-toggle-pet-visibility", "tray-toggle-game-mode",
                 "tray-toggle-window-passthrough", "tray-set-pet-scale", "tray-set-window-opacity",
                 "dock-open-panel", "dock-context-menu-debug"});
  // windows shown and closed
  events.insert({"panel-open-tab", "login-modal-open", "login-modal-closed", "about-open", "oss-notice-open",
                 "maintenance-notice-open"});
  // global input and shortcuts
  events.insert({"key-press", "key-release", "mouse-move", "mouse-button", "global-clap-mouse",
                 "gamepad-button-press", "app-shortcut", "app-shortcuts-changed"});
  // updates, the desktop, the network, deep links
  events.insert({"plim-force-update-lock", "plim-app-update-available", "plim-installer-download-progress",
                 "plim-desktop-changed", "plim-native-network-status-changed", "deep-link://new-url"});
  return events;
}

}  // namespace

framework::AppContext build_main_context() {
  // Test hook: NOLU_TEST_FORCE_CONTEXT_FAILURE=1 makes building throw, so tests
  // can watch the program end the way a broken generated context would end it.
  if (test_hook("NOLU_TEST_FORCE_CONTEXT_FAILURE") == "1") {
    throw std::logic_error("context failure forced by NOLU_TEST_FORCE_CONTEXT_FAILURE");
  }
  framework::AppContext context =
      generated::companion::generated_context(generated::companion::embedded_assets());
  context.native_events = native_events();
  return context;
}

framework::AppContext create_main_context_on_large_stack() {
  return framework::create_context_on_large_stack(build_main_context);
}

}  // namespace nolu
