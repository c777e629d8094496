#include "uninstaller_shell/running_app.h"

namespace nolu::uninstaller_shell {

// Until the shared running-program scan lands, every check fails closed: nothing is removed.
Result<std::vector<int>> find_installed_app_pids(const std::filesystem::path&) {
  return Error{"无法检查运行中的程序：not available yet"};
}

Status request_installed_app_exit(const std::filesystem::path& install_dir) {
  auto pids = find_installed_app_pids(install_dir);
  if (!pids) return Error{pids.error()};
  return ok_status();
}

}  // namespace nolu::uninstaller_shell
