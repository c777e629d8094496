#include "installer_shell/installer_command_context.h"

namespace nolu::installer_shell {

InstallerCommandContext::InstallerCommandContext(framework::AppHandle app) : app_(std::move(app)) {}

void InstallerCommandContext::run_async(std::function<void()> task) { (void)app_.spawn(std::move(task)); }

std::shared_ptr<void> InstallerCommandContext::find_state(std::type_index type) const {
  return app_.find_state(type);
}

}  // namespace nolu::installer_shell
