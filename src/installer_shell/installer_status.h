#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/strict_json.h"

namespace nolu::installer_shell {

/// The installer's status as its page reads it: a phase word, the percent
/// shown and a Chinese text for the user (in phase "failed": the error code).
struct InstallerStatus {
  std::string phase;
  std::uint8_t percent = 0;
  std::string message;
};
const strict_json::RecordSpec<InstallerStatus>& record_spec(strict_json::Tag<InstallerStatus>);

/// The status the installer starts with.
InstallerStatus idle_installer_status();

/// The installer's shared state while it runs. The locks are plain mutexes:
/// they do not poison, so the "lock broken" paths of the codes
/// INSTALL_STATUS_UNAVAILABLE and INSTALL_RESULT_UNAVAILABLE never occur here.
struct InstallerRunState {
  std::mutex status_lock;
  InstallerStatus status = idle_installer_status();
  std::mutex result_lock;
  /// The folder of the last verified install of this process.
  std::optional<std::filesystem::path> result;
  /// An install is running: closing the window and exiting are refused.
  std::atomic<bool> running{false};
};

/// A copy of the current status, taken under its lock.
InstallerStatus current_installer_status(InstallerRunState& state);

/// The status as one compact JSON object: {"phase":…,"percent":…,"message":…}.
std::string serialize_installer_status(const InstallerStatus& status);

/// How the emitter reaches the window: emit `event` with `payload` to the window `label` only.
using StatusEventSink = std::function<void(const std::string& label, const std::string& event,
                                           const nlohmann::ordered_json& payload)>;

inline constexpr std::string_view kInstallerWindowLabel = "installer-shell";
inline constexpr std::string_view kInstallerStatusEvent = "installer://status";

/// Stores the status, appends "status phase=… percent=… message=…" to the
/// installer's debug log and emits "installer://status" to the installer's
/// window only; a failed emit is ignored. Nothing is reported to the caller.
void emit_installer_status(InstallerRunState& state, const StatusEventSink& emit, std::string_view phase,
                           std::uint8_t percent, std::string_view message);

/// Every error code the installer reports to its page, bare.
inline constexpr std::array<std::string_view, 24> kInstallerErrorCodes = {
    "INSTALL_PATH_INVALID",
    "INSTALL_PATH_UNSUPPORTED_CHARACTERS",
    "INSTALL_PATH_NOT_ABSOLUTE",
    "INSTALL_PATH_PARENT_REFERENCE",
    "INSTALL_PATH_ROOT",
    "INSTALL_PATH_TOO_LONG",
    "INSTALL_PATH_ACCESS_DENIED",
    "INSTALL_OTA_SOURCE_INVALID",
    "INSTALL_PAYLOAD_MISSING",
    "INSTALL_ALREADY_RUNNING",
    "INSTALL_TEMP_DIR_FAILED",
    "INSTALL_PAYLOAD_EXTRACT_FAILED",
    "INSTALL_PROGRESS_CHANNEL_FAILED",
    "APP_EXIT_TIMEOUT",
    "APP_EXIT_FAILED",
    "INSTALL_FILE_REPLACE_FAILED",
    "INSTALL_PROCESS_START_FAILED",
    "INSTALL_PROCESS_FAILED",
    "INSTALL_MAIN_BINARY_MISSING",
    "INSTALL_STATUS_UNAVAILABLE",
    "INSTALL_RESULT_UNAVAILABLE",
    "INSTALL_NOT_COMPLETED",
    "INSTALLED_APP_MISSING",
    "APP_LAUNCH_FAILED",
};

/// Writes "<code>: <detail>" to the installer's debug log and returns the
/// code alone: the detail never reaches the page.
std::string format_install_error(std::string_view code, std::string_view detail);

}  // namespace nolu::installer_shell
