#include "lib/menus/startup_tray.h"

#include <QSystemTrayIcon>

#include "lib/commands/app_command_context.h"
#include "lib/core/app_log.h"
#include "lib/core/native_report.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

constexpr char kQuitItem[] = "quit";
// The menu texts until the pages send theirs.
constexpr char kDefaultQuitText[] = "退出应用";
constexpr char kDefaultTooltip[] = "Nolu Moxle";

}  // namespace

Status install_startup_tray(const framework::AppHandle& app) {
  const auto& icon = app.context().default_window_icon;
  if (!icon) return fail(kMissingAppIconError);
  framework::TrayIconSpec spec;
  spec.id = kTrayIconId;
  spec.icon = *icon;
  spec.tooltip = kDefaultTooltip;
  spec.menu = {framework::MenuItem::plain(kQuitItem, kDefaultQuitText)};
  spec.menu_on_left_click = true;
  if (Status created = app.create_tray_icon(spec); !created) return created;
  // The icon waits for a tray host to appear; the framework also says so on standard error.
  if (!QSystemTrayIcon::isSystemTrayAvailable())
    app_log(LogLevel::warn, kNativeLogTarget, "[tray] no system tray available");
  return ok_status();
}

void on_tray_menu_event(const framework::AppHandle& app, const std::string& id) {
  if (id != kQuitItem) return;
  if (app.window(std::string(kMainWindow))) {
    (void)app.emit_event("tray-quit", nullptr);
  } else {
    exit_companion(app, 0);
  }
}

}  // namespace nolu
