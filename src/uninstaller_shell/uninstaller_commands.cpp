#include "uninstaller_shell/uninstaller_commands.h"

#include <exception>
#include <utility>

#include "lib/commands/command_dispatcher.h"
#include "lib/core/small_services.h"
#include "uninstaller_shell/removal.h"

namespace nolu::uninstaller_shell {

namespace {

using args::Required;
using args::State;

constexpr State<UninstallerState> kState{"state", "UninstallerState"};

// The state itself as a shared handle, for the worker that outlives the call.
struct SharedState {
  using Stored = std::shared_ptr<UninstallerState>;
  Result<Stored> read(const CommandCall& call) const { return kState.read(call); }
  static Stored pass(Stored& stored) { return stored; }
};

void answer(CommandReply reply, const framework::Responder& responder) {
  if (reply.ok())
    responder.resolve(std::move(reply).value());
  else
    responder.reject(reply.error());
}

}  // namespace

const strict_json::RecordSpec<StartUninstallPayload>& record_spec(strict_json::Tag<StartUninstallPayload>) {
  using P = StartUninstallPayload;
  static const strict_json::RecordSpec<P> spec{
      .name = "StartUninstallPayload",
      .fields = {strict_json::required<&P::delete_user_data>("deleteUserData")},
  };
  return spec;
}

void run_uninstall_worker(UninstallerState& state, const UninstallerCommandServices& services,
                          bool delete_user_data) {
  emit_uninstaller_status(state, services.emit, "uninstalling", 35, "正在移除安装文件");
  // A fault in the removal ends it as failed, so that the window can be closed again.
  Status removed = ok_status();
  try {
    removed = services.remove_installation(state.install_dir, delete_user_data);
  } catch (const std::exception& fault) {
    removed = fail(handler_failed_error("start_silent_nsis_uninstall", fault.what()));
  } catch (...) {
    removed = fail(handler_failed_error("start_silent_nsis_uninstall", "unknown exception"));
  }
  if (removed) {
    emit_uninstaller_status(state, services.emit, "completed", 100, "卸载完成");
  } else {
    services.debug_log("uninstall failed: " + removed.error());
    emit_uninstaller_status(state, services.emit, "failed", 0, removed.error());
  }
  state.busy.store(false);
}

std::vector<CommandRow> uninstaller_command_table(UninstallerCommandServices services) {
  constexpr RunMode sync = RunMode::sync;
  auto shared = std::make_shared<const UninstallerCommandServices>(std::move(services));
  std::vector<CommandRow> rows;

  rows.push_back(command("get_track_os_info", sync, [] { return track_os_info(read_kernel_release()); }));

  rows.push_back(command(
      "get_installed_app_locale", sync,
      [shared](bool inland) -> nlohmann::ordered_json {
        auto code = read_ui_locale(inland ? kInlandIdentifier : kForeignIdentifier, shared->env);
        if (!code) return nullptr;
        return *code;
      },
      Required<bool>{"domestic"}));

  rows.push_back(command(
      "is_installed_app_running", sync,
      [shared](UninstallerState& state) -> Result<bool> {
        auto pids = shared->find_running_app_pids(state.install_dir);
        if (!pids) return Error{pids.error()};
        return !pids.value().empty();
      },
      kState));

  rows.push_back(command(
      "exit_installed_app", RunMode::async,
      [shared](UninstallerState& state) -> Result<Unit> {
        if (Status exited = shared->request_app_exit(state.install_dir); !exited)
          return Error{exited.error()};
        return Unit{};
      },
      kState));

  rows.push_back(command(
      "start_silent_nsis_uninstall", sync,
      [shared](std::shared_ptr<UninstallerState> state, StartUninstallPayload payload) -> Result<Unit> {
        if (Status present = ensure_uninstaller_present(state->install_dir); !present)
          return Error{present.error()};
        auto pids = shared->find_running_app_pids(state->install_dir);
        if (!pids) return Error{pids.error()};
        if (!pids.value().empty()) return Error{std::string(kAppRunningError)};
        if (state->busy.exchange(true)) return Error{std::string(kRemovalAlreadyRunningError)};
        emit_uninstaller_status(*state, shared->emit, "uninstalling", 5, "正在准备卸载");
        shared->start_thread([state, shared, erase = payload.delete_user_data] {
          run_uninstall_worker(*state, *shared, erase);
        });
        return Unit{};
      },
      SharedState{}, Required<StartUninstallPayload>{"payload"}));

  rows.push_back(command(
      "get_silent_nsis_uninstall_status", sync,
      [](UninstallerState& state) { return current_uninstaller_status(state); }, kState));
  return rows;
}

bool uninstaller_invoke_handler(const std::shared_ptr<const std::vector<CommandRow>>& table,
                                const framework::Invocation& invocation,
                                const framework::Responder& responder,
                                const std::shared_ptr<CommandContext>& context) {
  for (const CommandRow& row : *table) {
    if (row.name != invocation.command) continue;
    if (row.run == RunMode::sync) {
      answer(run_command(row, invocation.args, *context), responder);
    } else {
      context->run_async([table, &row, args = invocation.args, responder, context] {
        answer(run_command(row, args, *context), responder);
      });
    }
    return true;
  }
  return false;
}

framework::CommandDispatcher make_uninstaller_dispatcher(std::vector<CommandRow> table,
                                                         std::shared_ptr<CommandContext> context) {
  auto shared = std::make_shared<const std::vector<CommandRow>>(std::move(table));
  return [shared, context = std::move(context)](const framework::Invocation& invocation,
                                                const framework::Responder& responder) {
    if (!uninstaller_invoke_handler(shared, invocation, responder, context))
      responder.reject(command_not_found_error(invocation.command));
  };
}

}  // namespace nolu::uninstaller_shell
