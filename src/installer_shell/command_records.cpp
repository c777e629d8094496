#include "installer_shell/command_records.h"

namespace nolu::installer_shell {

const strict_json::RecordSpec<StartSilentNsisPayload>& record_spec(strict_json::Tag<StartSilentNsisPayload>) {
  using P = StartSilentNsisPayload;
  static const strict_json::RecordSpec<P> spec{
      .name = "StartSilentNsisPayload",
      .fields = {strict_json::required<&P::install_path>("installPath"),
                 strict_json::required<&P::create_desktop_shortcut>("createDesktopShortcut"),
                 strict_json::required<&P::create_start_menu_shortcut>("createStartMenuShortcut"),
                 strict_json::required<&P::domestic>("domestic"), strict_json::required<&P::locale>("locale"),
                 strict_json::defaulted<&P::ota_update>("otaUpdate")},
  };
  return spec;
}

const strict_json::RecordSpec<InspectInstallDirectoryPayload>& record_spec(
    strict_json::Tag<InspectInstallDirectoryPayload>) {
  using P = InspectInstallDirectoryPayload;
  static const strict_json::RecordSpec<P> spec{
      .name = "InspectInstallDirectoryPayload",
      .fields = {strict_json::required<&P::install_path>("installPath")},
  };
  return spec;
}

}  // namespace nolu::installer_shell
