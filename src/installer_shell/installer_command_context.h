#pragma once

#include "framework/application.h"
#include "lib/commands/command_dispatcher.h"

namespace nolu::installer_shell {

/// The services the installer's commands get from the running application.
class InstallerCommandContext : public CommandContext {
 public:
  explicit InstallerCommandContext(framework::AppHandle app);

  void run_async(std::function<void()> task) override;
  std::shared_ptr<void> find_state(std::type_index type) const override;
  std::string app_identifier() const override;
  std::vector<std::string> process_arguments() const override;
  std::optional<std::string> environment_variable(const std::string& name) const override;
  /// The installer keeps no program log: records go to its debug log.
  void write_log(LogLevel level, std::string_view target, std::string_view message) override;
  /// No installer command asks for monitors.
  std::optional<MonitorAreas> monitor_nearest_point(std::int32_t x, std::int32_t y) const override;
  void exit_app(int code) override;
  // The installer's table has none of the companion's window, autostart or
  // diagnostics commands, so these are never asked for.
  Desk& desk() override;
  AutostartServices autostart_services() const override { return {}; }
  BootProbes boot_probes() const override { return {}; }

 private:
  framework::AppHandle app_;
};

}  // namespace nolu::installer_shell
