#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/strict_json.h"

namespace nolu::uninstaller_shell {

/// Where a removal stands, as the page polls it: a phase word, the percent and
/// a text (in phase "failed": the removal's error text, bare).
struct UninstallerStatus {
  std::string phase;
  std::uint8_t percent = 0;
  std::string message;
};
const strict_json::RecordSpec<UninstallerStatus>& record_spec(strict_json::Tag<UninstallerStatus>);

UninstallerStatus idle_uninstaller_status();

/// The windowed run's shared state. The status lock is a plain mutex: it does
/// not poison, so the "status unavailable" answer never occurs here.
struct UninstallerState {
  explicit UninstallerState(std::filesystem::path folder) : install_dir(std::move(folder)) {}
  const std::filesystem::path install_dir;
  std::mutex status_lock;
  UninstallerStatus status = idle_uninstaller_status();
  /// A removal runs: a second start, closing the window and exiting are refused.
  std::atomic<bool> busy{false};
};

UninstallerStatus current_uninstaller_status(UninstallerState& state);

/// {"phase":…,"percent":…,"message":…} in this order, without blanks.
std::string serialize_uninstaller_status(const UninstallerStatus& status);

/// Delivers `event` with `payload` to the window `label` only.
using StatusEventSink = std::function<void(const std::string& label, const std::string& event,
                                           const nlohmann::ordered_json& payload)>;

inline constexpr std::string_view kUninstallerWindowLabel = "uninstaller-shell";
inline constexpr std::string_view kUninstallerStatusEvent = "uninstaller://status";

/// Stores the status, then (with no lock held) emits "uninstaller://status" to
/// the uninstaller's window; a failed emit is ignored.
void emit_uninstaller_status(UninstallerState& state, const StatusEventSink& emit, std::string_view phase,
                             std::uint8_t percent, std::string_view message);

}  // namespace nolu::uninstaller_shell
