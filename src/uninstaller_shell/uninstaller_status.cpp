#include "uninstaller_shell/uninstaller_status.h"

namespace nolu::uninstaller_shell {

const strict_json::RecordSpec<UninstallerStatus>& record_spec(strict_json::Tag<UninstallerStatus>) {
  static const strict_json::RecordSpec<UninstallerStatus> spec{
      .name = "UninstallerStatus",
      .fields = {strict_json::required<&UninstallerStatus::phase>("phase"),
                 strict_json::required<&UninstallerStatus::percent>("percent"),
                 strict_json::required<&UninstallerStatus::message>("message")},
  };
  return spec;
}

UninstallerStatus idle_uninstaller_status() { return {"idle", 0, "等待卸载"}; }

UninstallerStatus current_uninstaller_status(UninstallerState& state) {
  std::lock_guard lock(state.status_lock);
  return state.status;
}

std::string serialize_uninstaller_status(const UninstallerStatus& status) {
  return strict_json::write(status).dump();
}

void emit_uninstaller_status(UninstallerState& state, const StatusEventSink& emit, std::string_view phase,
                             std::uint8_t percent, std::string_view message) {
  UninstallerStatus status{std::string(phase), percent, std::string(message)};
  {
    std::lock_guard lock(state.status_lock);
    state.status = status;
  }
  if (!emit) return;
  try {
    emit(std::string(kUninstallerWindowLabel), std::string(kUninstallerStatusEvent),
         strict_json::write(status));
  } catch (...) {
    // The window may already be gone; the stored status stands.
  }
}

}  // namespace nolu::uninstaller_shell
