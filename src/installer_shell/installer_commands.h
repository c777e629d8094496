#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/invocation.h"
#include "installer_shell/command_records.h"
#include "installer_shell/installer_status.h"
#include "installer_shell/launch_mode.h"
#include "lib/commands/command_dispatcher.h"

namespace nolu::installer_shell {

/// What the installer's own commands take from the system, injected so that
/// the table can be tested on a temporary store.
struct InstallerCommandServices {
  /// The registry's "Languages" multi-string of the user's international profile, or nothing.
  std::function<std::optional<std::u16string>()> user_profile_languages;
  /// The user's preferred interface languages as the system reports them.
  std::function<std::vector<std::string>()> system_ui_languages;
  /// Appends a line to the installer's debug log.
  std::function<void(std::string_view)> debug_log;
  /// start_silent_nsis_install and launch_installed_app on the built shell's
  /// payload; a table without them answers "not available yet". The start
  /// answers through the responder once it succeeds, its failure at once.
  std::function<Status(InstallerRunState&, const InstallerLaunchMode&, const StartSilentNsisPayload&,
                       const framework::Responder&)>
      start_install;
  std::function<Status(InstallerRunState&, const InstallerLaunchMode&, std::string_view locale)> launch_app;
};

inline constexpr std::size_t kInstallerCommandCount = 7;

/// The installer's seven commands, answered on the calling thread except a
/// started install, which answers from its own thread.
std::vector<CommandRow> installer_command_table(InstallerCommandServices services);

/// The installer's command entry: false for a name that is not in the table
/// (compared exactly; the call is left unanswered); otherwise the call is
/// answered exactly once.
bool installer_invoke_handler(const std::vector<CommandRow>& table, const framework::Invocation& invocation,
                              const framework::Responder& responder, CommandContext& context);

/// The dispatcher the framework calls: the table, and the unknown-command error for other names.
framework::CommandDispatcher make_installer_dispatcher(std::vector<CommandRow> table,
                                                       std::shared_ptr<CommandContext> context);

}  // namespace nolu::installer_shell
