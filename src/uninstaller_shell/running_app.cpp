#include "uninstaller_shell/running_app.h"

#include "app_exit/app_exit_request.h"
#include "app_exit/running_app_pids.h"

namespace nolu::uninstaller_shell {

Result<std::vector<int>> find_installed_app_pids(const std::filesystem::path& install_dir) {
  auto pids = app_exit::find_running_app_pids(install_dir);
  if (!pids) return Error{pids.error()};
  return std::vector<int>(pids.value().begin(), pids.value().end());
}

Status request_installed_app_exit(const std::filesystem::path& install_dir) {
  return app_exit::request_app_exit(install_dir);
}

}  // namespace nolu::uninstaller_shell
