#pragma once

#include "framework/app_handle.h"
#include "lib/commands/command_dispatcher.h"

namespace nolu::setup_shells {

/// The services the installer's and the uninstaller's commands get from the
/// running application: the records and the worker pool only. Neither serves
/// the companion's program, window, autostart or diagnostics areas.
class ShellCommandContext : public CommandContext {
 public:
  explicit ShellCommandContext(framework::AppHandle app);

  void run_async(std::function<void()> task) override;
  std::shared_ptr<void> find_state(std::type_index type) const override;

 private:
  framework::AppHandle app_;
};

}  // namespace nolu::setup_shells
