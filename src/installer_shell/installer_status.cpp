#include "installer_shell/installer_status.h"

#include <utility>

#include "setup_shells/debug_log.h"

namespace nolu::installer_shell {

const strict_json::RecordSpec<InstallerStatus>& record_spec(strict_json::Tag<InstallerStatus>) {
  static const strict_json::RecordSpec<InstallerStatus> spec{
      .name = "InstallerStatus",
      .fields = {strict_json::required<&InstallerStatus::phase>("phase"),
                 strict_json::required<&InstallerStatus::percent>("percent"),
                 strict_json::required<&InstallerStatus::message>("message")},
  };
  return spec;
}

InstallerStatus idle_installer_status() { return {"idle", 0, "等待安装"}; }

InstallerStatus current_installer_status(InstallerRunState& state) {
  std::lock_guard lock(state.status_lock);
  return state.status;
}

std::string serialize_installer_status(const InstallerStatus& status) {
  return strict_json::write(status).dump();
}

void emit_installer_status(InstallerRunState& state, const StatusEventSink& emit, std::string_view phase,
                           std::uint8_t percent, std::string_view message) {
  InstallerStatus status{std::string(phase), percent, std::string(message)};
  {
    std::lock_guard lock(state.status_lock);
    state.status = status;
  }
  setup_shells::write_installer_debug_log("status phase=" + status.phase + " percent=" +
                                          std::to_string(status.percent) + " message=" + status.message);
  if (!emit) return;
  try {
    emit(std::string(kInstallerWindowLabel), std::string(kInstallerStatusEvent), strict_json::write(status));
  } catch (...) {
    // The window may already be gone; the status and its log line are kept.
  }
}

std::string format_install_error(std::string_view code, std::string_view detail) {
  setup_shells::write_installer_debug_log(std::string(code) + ": " + std::string(detail));
  return std::string(code);
}

}  // namespace nolu::installer_shell
