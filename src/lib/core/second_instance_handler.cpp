#include "lib/core/second_instance_handler.h"

#include <unistd.h>

#include "framework/plugins/plugins.h"
#include "lib/core/app_log.h"
#include "lib/core/managed_flags.h"
#include "lib/core/second_instance.h"
#include "lib/windows/window_labels.h"

namespace nolu {

void on_second_instance(const framework::AppHandle& app, const std::vector<std::string>& args,
                        const std::string&) {
  framework::deliver_deep_links(app, args);
  auto maintenance = app.state<MaintenanceActiveState>();
  const bool maintenance_active = maintenance && maintenance->active.load();
  app_log(LogLevel::info, kSecondLaunchLogTarget,
          second_launch_log_message(static_cast<long>(::getpid()), maintenance_active));

  const SecondInstanceWindow target = second_instance_window(maintenance_active);
  auto window = app.window(std::string(target.label));
  if (!window) return;
  (void)window->unminimize();
  (void)window->show();
  if (target.focus) {
    // Started again: the user asks for the program.
    (void)window->set_focus_for_user();
  } else {
    // The pet window never takes the focus from the user's application.
    (void)window->set_focusable(false);
  }
}

}  // namespace nolu
