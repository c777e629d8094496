#pragma once

#include <memory>
#include <typeindex>

#include "framework/app_handle.h"
#include "lib/commands/command_dispatcher.h"
#include "lib/windows/app_desk.h"

namespace nolu {

/// The companion's commands' services on the running application; it serves
/// every area. Managed records are the application's own: whatever is managed
/// through the handle, by set-up or by a feature, is what commands are given.
class AppCommandContext : public CommandContext,
                          public ProgramContext,
                          public WindowContext,
                          public AutostartContext,
                          public DiagnosticsContext {
 public:
  explicit AppCommandContext(framework::AppHandle app);

  void run_async(std::function<void()> task) override;
  Status run_call_task(const CallingDocument& caller, framework::Workers workers,
                       std::function<void()> task) override;
  std::shared_ptr<void> find_state(std::type_index type) const override;
  std::string app_identifier() const override;
  std::vector<std::string> process_arguments() const override;
  std::optional<std::string> environment_variable(const std::string& name) const override;
  void write_log(LogLevel level, std::string_view target, std::string_view message) override;
  void exit_app(int code) override;
  Desk& desk() override;
  std::optional<MonitorAreas> monitor_nearest_point(std::int32_t x, std::int32_t y) const override;
  AutostartServices autostart_services() const override;
  BootProbes boot_probes() const override;

 private:
  framework::AppHandle app_;
  AppDesk desk_;
};

/// Ends the program in order: the system cursors are given back, the log is
/// written out, then the event loop ends with `code`.
void exit_companion(const framework::AppHandle& app, int code);

}  // namespace nolu
