#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/app_paths.h"
#include "base/result.h"
#include "base/strict_json.h"
#include "framework/invocation.h"
#include "lib/commands/command_dispatcher.h"
#include "uninstaller_shell/uninstaller_status.h"

namespace nolu::uninstaller_shell {

/// The start command's argument record.
struct StartUninstallPayload {
  bool delete_user_data = false;
};
const strict_json::RecordSpec<StartUninstallPayload>& record_spec(strict_json::Tag<StartUninstallPayload>);

inline constexpr std::string_view kRemovalAlreadyRunningError = "已有卸载任务正在执行。";

/// What the uninstaller's commands take from the system, injected for tests.
struct UninstallerCommandServices {
  std::function<Result<std::vector<int>>(const std::filesystem::path&)> find_running_app_pids;
  /// Asks the installed program to quit and waits (up to 12 s) for it to end.
  std::function<Status(const std::filesystem::path&)> request_app_exit;
  std::function<Status(const std::filesystem::path&, bool delete_user_data)> remove_installation;
  /// Starts a detached thread; the worker runs on it.
  std::function<void(std::function<void()>)> start_thread;
  StatusEventSink emit;
  std::function<void(std::string_view)> debug_log;
  EnvLookup env;
};

/// The six commands. exit_installed_app runs on the worker pool, so the
/// window keeps painting while it waits; the others answer on the calling thread.
std::vector<CommandRow> uninstaller_command_table(UninstallerCommandServices services);

/// The worker: status 35, the removal, then "completed" or "failed" (with the
/// bare error text and a debug line), and only then `busy` cleared.
void run_uninstall_worker(UninstallerState& state, const UninstallerCommandServices& services,
                          bool delete_user_data);

/// False for a name not in the table (left unanswered); otherwise answered once.
bool uninstaller_invoke_handler(const std::shared_ptr<const std::vector<CommandRow>>& table,
                                const framework::Invocation& invocation,
                                const framework::Responder& responder,
                                const std::shared_ptr<CommandContext>& context);

framework::CommandDispatcher make_uninstaller_dispatcher(std::vector<CommandRow> table,
                                                         std::shared_ptr<CommandContext> context);

}  // namespace nolu::uninstaller_shell
