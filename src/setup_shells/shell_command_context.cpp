#include "setup_shells/shell_command_context.h"

namespace nolu::setup_shells {

ShellCommandContext::ShellCommandContext(framework::AppHandle app) : app_(std::move(app)) {}

void ShellCommandContext::run_async(std::function<void()> task) { (void)app_.spawn(std::move(task)); }

std::shared_ptr<void> ShellCommandContext::find_state(std::type_index type) const {
  return app_.find_state(type);
}

}  // namespace nolu::setup_shells
