#include "installer_shell/installer_commands.h"

#include <utility>

#include "installer_shell/command_records.h"
#include "installer_shell/install_path_checks.h"
#include "installer_shell/installer_status.h"
#include "installer_shell/launch_mode.h"
#include "installer_shell/system_languages.h"
#include "lib/core/small_services.h"

namespace nolu::installer_shell {

namespace {

using args::Required;
using args::State;

constexpr State<InstallerRunState> kRunState{"state", "InstallerRunState"};
constexpr State<InstallerLaunchMode> kLaunchModeAsState{"state", "InstallerLaunchMode"};
constexpr State<InstallerLaunchMode> kLaunchMode{"launchMode", "InstallerLaunchMode"};

}  // namespace

std::vector<CommandRow> installer_command_table(InstallerCommandServices services) {
  constexpr RunMode sync = RunMode::sync;
  constexpr RunMode async = RunMode::async;
  std::vector<CommandRow> rows;
  rows.reserve(kInstallerCommandCount);

  rows.push_back(command("get_track_os_info", sync, [] { return track_os_info(read_kernel_release()); }));

  // The registry's lock may be held by another program for a while: what reads it runs on the pool.
  rows.push_back(command("get_preferred_system_ui_languages", async, [services] {
    std::optional<std::u16string> registry;
    if (services.user_profile_languages) registry = services.user_profile_languages();
    std::vector<std::string> languages =
        preferred_system_ui_languages(registry, services.system_ui_languages);
    if (services.debug_log) services.debug_log(preferred_languages_log_line(languages));
    return languages;
  }));

  rows.push_back(command(
      "get_installer_launch_mode", sync,
      [](InstallerLaunchMode& mode) {
        return nlohmann::json{{"otaUpdate", mode.ota_update}};
      },
      kLaunchModeAsState));

  rows.push_back(command(
      "inspect_install_directory", sync,
      [](const InspectInstallDirectoryPayload& payload) -> Result<nlohmann::ordered_json> {
        auto found = inspect_install_directory(payload.install_path);
        if (!found) return fail(found.error());
        return nlohmann::ordered_json{{"hasExistingInstallation", found.value()}};
      },
      Required<InspectInstallDirectoryPayload>{"payload"}));

  rows.push_back(answered_later(
      "start_silent_nsis_install", async,
      [services](InstallerRunState& state, InstallerLaunchMode& mode, const StartSilentNsisPayload& payload,
                 const framework::Responder& answer) -> Status {
        if (!services.start_install) return fail(not_available_error("start_silent_nsis_install"));
        return services.start_install(state, mode, payload, answer);
      },
      kRunState, kLaunchMode, Required<StartSilentNsisPayload>{"payload"}, args::Answer{}));

  rows.push_back(command(
      "get_silent_nsis_status", sync,
      [](InstallerRunState& state) { return current_installer_status(state); }, kRunState));

  rows.push_back(command(
      "launch_installed_app", sync,
      [services](InstallerRunState& state, InstallerLaunchMode& mode, const std::string& locale) -> Status {
        if (!services.launch_app) return fail(not_available_error("launch_installed_app"));
        return services.launch_app(state, mode, locale);
      },
      kRunState, kLaunchMode, Required<std::string>{"locale"}));
  return rows;
}

bool installer_invoke_handler(const std::vector<CommandRow>& table, const framework::Invocation& invocation,
                              const framework::Responder& responder, CommandContext& context) {
  for (const CommandRow& row : table) {
    if (row.name != invocation.command) continue;
    CallingDocument caller{invocation.window_label, invocation.document};
    if (row.run == RunMode::async) {
      // The context lives as long as the dispatcher, which the application keeps to its end.
      context.run_async([row, args = invocation.args, &context, caller, responder] {
        answer_command(row, args, context, caller, responder);
      });
      return true;
    }
    answer_command(row, invocation.args, context, caller, responder);
    return true;
  }
  return false;
}

framework::CommandDispatcher make_installer_dispatcher(std::vector<CommandRow> table,
                                                       std::shared_ptr<CommandContext> context) {
  auto shared = std::make_shared<const std::vector<CommandRow>>(std::move(table));
  return [shared, context = std::move(context)](const framework::Invocation& invocation,
                                                const framework::Responder& responder) {
    if (!installer_invoke_handler(*shared, invocation, responder, *context))
      responder.reject(command_not_found_error(invocation.command));
  };
}

}  // namespace nolu::installer_shell
