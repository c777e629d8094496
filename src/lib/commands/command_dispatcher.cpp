#include "lib/commands/command_dispatcher.h"

#include <algorithm>
#include <exception>

#include "lib/commands/command_table.h"

namespace nolu {
namespace {

std::string quoted(std::string_view text) { return "`" + std::string(text) + "`"; }

}  // namespace

std::string command_not_found_error(std::string_view command) {
  return "command " + std::string(command) + " not found";
}

std::string arguments_not_object_error(std::string_view command, std::string_view key) {
  return invalid_argument_error(command, key,
                                "the arguments are not a JSON object, so the key has no JSON value");
}

std::string state_not_managed_error(std::string_view command, std::string_view argument,
                                    std::string_view type) {
  return "state " + quoted(type) + " is not managed for argument " + quoted(argument) + " of command " +
         quoted(command);
}

std::string handler_failed_error(std::string_view command, std::string_view what) {
  return "command " + std::string(command) + " failed: " + std::string(what);
}

Status admit_call(const CommandRow& row, const CommandContext& context, const CallingDocument& caller) {
  if (!serves_areas(context, row.areas)) return fail(command_not_found_error(row.name));
  const auto& callers = row.callers;
  if (!callers.empty() && std::find(callers.begin(), callers.end(), caller.window_label) == callers.end())
    return fail(command_not_allowed_error(row.name, caller.window_label));
  return ok_status();
}

std::string refused_call_error(std::string_view command, std::string_view reason) {
  return "command " + std::string(command) + " refused: " + std::string(reason);
}

namespace detail {

Result<const nlohmann::json*> find_json_argument(const CommandCall& call, std::string_view key,
                                                 bool required) {
  if (!call.args.is_object()) return Error{arguments_not_object_error(call.command, key)};
  auto found = call.args.find(key);
  if (found != call.args.end()) return &*found;
  if (required) return Error{missing_key_error(call.command, key)};
  return static_cast<const nlohmann::json*>(nullptr);
}

}  // namespace detail

namespace args {

Result<framework::Responder> Answer::read(const CommandCall& call) const {
  if (call.responder == nullptr)
    return Error{handler_failed_error(call.command, "nobody waits for its answer")};
  return *call.responder;
}

}  // namespace args

CommandReply run_command(const CommandRow& row, const nlohmann::json& args, CommandContext& context,
                         const CallingDocument& caller, const framework::Responder* responder) {
  if (Status admitted = admit_call(row, context, caller); !admitted) return Error{admitted.error()};
  try {
    return row.runner(CommandCall{row.name, args, context, caller, responder});
  } catch (const std::exception& fault) {
    return Error{handler_failed_error(row.name, fault.what())};
  } catch (...) {
    return Error{handler_failed_error(row.name, "unknown exception")};
  }
}

void answer_command(const CommandRow& row, const nlohmann::json& args, CommandContext& context,
                    const CallingDocument& caller, const framework::Responder& responder) {
  CommandReply reply = run_command(row, args, context, caller, &responder);
  if (!reply.ok())
    responder.reject(reply.error());
  else if (!row.answers_itself)
    responder.resolve(std::move(reply).value());
}

bool invoke_handler(const framework::Invocation& invocation, const framework::Responder& responder,
                    const std::shared_ptr<CommandContext>& context) {
  const CommandRow* row = find_command(invocation.command);
  if (row == nullptr) return false;
  CallingDocument caller{invocation.window_label, invocation.document};
  if (row->run == RunMode::sync) {
    answer_command(*row, invocation.args, *context, caller, responder);
    return true;
  }
  // Before any task: a call the program does not take holds no worker.
  if (Status admitted = admit_call(*row, *context, caller); !admitted) {
    responder.reject(admitted.error());
    return true;
  }
  Status queued =
      context->run_call_task(caller, row->workers, [row, args = invocation.args, responder, context, caller] {
        answer_command(*row, args, *context, caller, responder);
      });
  if (!queued) responder.reject(refused_call_error(row->name, queued.error()));
  return true;
}

framework::CommandDispatcher make_command_dispatcher(std::shared_ptr<CommandContext> context) {
  return [context = std::move(context)](const framework::Invocation& invocation,
                                        const framework::Responder& responder) {
    if (!invoke_handler(invocation, responder, context)) {
      responder.reject(command_not_found_error(invocation.command));
    }
  };
}

}  // namespace nolu
