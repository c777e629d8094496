#pragma once

#include <string>

#include "base/strict_json.h"

namespace nolu::installer_shell {

/// The install request of start_silent_nsis_install. As an object: keys as
/// below, unknown keys ignored, each key at most once, no null for any of
/// them; `otaUpdate` may be left out (false). As an array: five or six values
/// in this order.
struct StartSilentNsisPayload {
  std::string install_path;
  bool create_desktop_shortcut = false;
  bool create_start_menu_shortcut = false;
  bool domestic = false;
  std::string locale;
  bool ota_update = false;
};
const strict_json::RecordSpec<StartSilentNsisPayload>& record_spec(strict_json::Tag<StartSilentNsisPayload>);

/// The folder of inspect_install_directory: {"installPath"} or [installPath].
struct InspectInstallDirectoryPayload {
  std::string install_path;
};
const strict_json::RecordSpec<InspectInstallDirectoryPayload>& record_spec(
    strict_json::Tag<InspectInstallDirectoryPayload>);

}  // namespace nolu::installer_shell
