#include "installer_shell/installer_command_context.h"

#include <cstdlib>
#include <stdexcept>

#include "installer_shell/debug_log.h"

namespace nolu::installer_shell {

InstallerCommandContext::InstallerCommandContext(framework::AppHandle app) : app_(std::move(app)) {}

void InstallerCommandContext::run_async(std::function<void()> task) { (void)app_.spawn(std::move(task)); }

std::shared_ptr<void> InstallerCommandContext::find_state(std::type_index type) const {
  return app_.find_state(type);
}

std::string InstallerCommandContext::app_identifier() const { return app_.context().identifier; }

std::vector<std::string> InstallerCommandContext::process_arguments() const { return app_.args(); }

std::optional<std::string> InstallerCommandContext::environment_variable(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void InstallerCommandContext::write_log(LogLevel, std::string_view target, std::string_view message) {
  write_installer_debug_log("[" + std::string(target) + "] " + std::string(message));
}

std::optional<MonitorAreas> InstallerCommandContext::monitor_nearest_point(std::int32_t, std::int32_t) const {
  return std::nullopt;
}

void InstallerCommandContext::exit_app(int code) { app_.exit(code); }

Desk& InstallerCommandContext::desk() { throw std::logic_error("the installer has no window commands"); }

}  // namespace nolu::installer_shell
