#include "lib/core/bus_event_rules.h"

#include <initializer_list>
#include <string_view>

#include "lib/windows/window_labels.h"

namespace nolu {

std::set<std::string, std::less<>> companion_native_events() {
  // A page that sent one would speak in the program's name (a "tray-quit" from
  // any page ended the program). The events pages send as well
  // ("plim-panel-window-closed", "plim-persist-clicks-before-exit") are not here.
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

framework::PageEventSenders companion_page_event_senders() {
  framework::PageEventSenders senders;
  const auto sent_by = [&senders](std::initializer_list<std::string_view> windows,
                                  std::initializer_list<const char*> events) {
    for (const char* event : events)
      for (std::string_view window : windows) senders[event].emplace(window);
  };
  const auto main = kMainWindow, panel = kPanelWindow, login = kLoginWindow, update = kUpdateWindow;
  // The settings: the settings tab's changes, and those the pet page makes from the tray and hotkeys.
  sent_by({main, panel}, {"plim-settings-passthrough", "plim-settings-game-mode", "plim-settings-opacity",
                          "plim-settings-pet-scale"});
  sent_by({panel}, {"plim-settings-hover-auto-hide", "plim-settings-always-show-chest",
                    "plim-settings-pet-scale-drag", "plim-settings-taskbar-icon", "plim-settings-locale"});
  // The pet window's move to another monitor, run from the pet's hotkey or the settings tab.
  sent_by({main, panel}, {"plim-display-switched", "plim-main-monitor-switch-prepare-request",
                          "plim-main-monitor-switch-layout-request"});
  sent_by({main}, {"plim-main-monitor-switch-prepare-done", "plim-main-monitor-switch-layout-done"});
  // The handshakes before a logout (the settings tab) and before the program ends (the quit and
  // restart of the pet page and the settings tab, the update window's install); the pet page answers.
  sent_by({panel}, {"plim-flush-clicks-before-logout"});
  sent_by({main, panel, update}, {"plim-persist-clicks-before-exit", "plim-disconnect-socket-before-exit"});
  sent_by({main}, {"plim-flush-clicks-done", "plim-persist-clicks-done", "plim-disconnect-socket-done"});
  // The panel: the pet page's state to it, its actions to the pet page.
  sent_by({main}, {"plim-panel-state", "plim-panel-room-members-patch", "plim-panel-counts"});
  sent_by({panel}, {"plim-panel-action", "plim-panel-request-login", "plim-panel-window-closed"});
  // Who is logged in: the windows that log in and out (the pet page's browser login, the settings
  // tab's logout, the login window).
  sent_by({main, panel, login}, {"plim-auth-login-success", "plim-auth-logout", "plim-login-overlay"});
  // The external access token, held by the pet page, asked for by the character switch and the
  // role confirmation.
  sent_by({panel, login}, {"plim-auth-access-token-request"});
  sent_by({main}, {"plim-auth-access-token-answer"});
  // The update window hands its install to the pet page, which reports back.
  sent_by({update}, {"plim-app-update-install-request"});
  sent_by({main}, {"plim-app-update-install-progress", "plim-app-update-install-failed"});
  return senders;
}

}  // namespace nolu
