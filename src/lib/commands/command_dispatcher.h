#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/argument_errors.h"
#include "base/resource_table.h"
#include "base/result.h"
#include "base/strict_json.h"
#include "framework/command_route.h"
#include "framework/invocation.h"
#include "lib/commands/command_context.h"

namespace nolu {

enum class RunMode { sync, async };

/// A handler's answer: a JSON value in the key order it was built in, or an
/// error text answered unchanged.
using CommandReply = Result<nlohmann::ordered_json>;

/// One call as the argument readers see it.
struct CommandCall {
  std::string_view command;
  const nlohmann::json& args;
  CommandContext& context;
  const CallingDocument& caller;
  /// Who waits for the answer; null where nobody does (a call run directly).
  const framework::Responder* responder = nullptr;
};

// The framework's error texts; each names the command and, where there is one, the key.
std::string command_not_found_error(std::string_view command);
using framework::not_available_error;
/// "command <name> not allowed on window "<label>"", as the framework refuses a plugin command.
using framework::command_not_allowed_error;
std::string arguments_not_object_error(std::string_view command, std::string_view key);
std::string state_not_managed_error(std::string_view command, std::string_view argument,
                                    std::string_view type);
std::string handler_failed_error(std::string_view command, std::string_view what);

namespace detail {
Result<const nlohmann::json*> find_json_argument(const CommandCall& call, std::string_view key,
                                                 bool required);
}  // namespace detail

// Argument readers, in the order a row lists them. Each one has a
// `Stored` type, `read(call)` and `pass(stored)` that hands the value to the handler.
namespace args {

/// The application handle (its records and worker pool); cannot fail.
struct App {
  using Stored = CommandContext*;
  Result<Stored> read(const CommandCall& call) const { return &call.context; }
  static CommandContext& pass(Stored& stored) { return *stored; }
};

/// The program's services of one area (`ProgramContext`, `WindowContext`,
/// `AutostartContext`, `DiagnosticsContext`). The row needs that area: in a
/// program that does not serve it the command is not found, before any of its
/// arguments is read.
template <class Area>
struct Serves {
  using Stored = Area*;
  Result<Stored> read(const CommandCall& call) const {
    if (auto* area = dynamic_cast<Area*>(&call.context)) return area;
    return Error{command_not_found_error(call.command)};
  }
  static Area& pass(Stored& stored) { return *stored; }
};

/// The document that made the call: its window and generation; cannot fail.
struct Caller {
  using Stored = CallingDocument;
  Result<Stored> read(const CommandCall& call) const { return call.caller; }
  static const Stored& pass(Stored& stored) { return stored; }
};

/// A managed record, looked up by type; refused while it is not registered.
template <class T>
struct State {
  std::string_view name;
  std::string_view type_name;
  using Stored = std::shared_ptr<T>;
  Result<Stored> read(const CommandCall& call) const {
    if (auto state = managed_state<T>(call.context)) return state;
    return Error{state_not_managed_error(call.command, name, type_name)};
  }
  static T& pass(Stored& stored) { return *stored; }
};

/// A JSON argument that must be present; read with strict_json::Reader<T>.
template <class T>
struct Required {
  std::string_view key;
  using Stored = T;
  Result<Stored> read(const CommandCall& call) const {
    auto found = detail::find_json_argument(call, key, true);
    if (!found) return Error{found.error()};
    auto value = strict_json::Reader<T>::read(*found.value(), strict_json::Path{});
    if (!value) return Error{invalid_argument_error(call.command, key, value.error())};
    return value;
  }
  static T&& pass(Stored& stored) { return std::move(stored); }
};

/// A JSON argument that may be missing or null (both read as absent).
template <class T>
struct Optional {
  std::string_view key;
  using Stored = std::optional<T>;
  Result<Stored> read(const CommandCall& call) const {
    auto found = detail::find_json_argument(call, key, false);
    if (!found) return Error{found.error()};
    if (found.value() == nullptr || found.value()->is_null()) return Stored{};
    auto value = strict_json::Reader<T>::read(*found.value(), strict_json::Path{});
    if (!value) return Error{invalid_argument_error(call.command, key, value.error())};
    return Stored{std::move(value).value()};
  }
  static Stored&& pass(Stored& stored) { return std::move(stored); }
};

/// The call's responder, for the handler of a row made with `answered_later`;
/// refused where nobody waits for the answer.
struct Answer {
  using Stored = framework::Responder;
  Result<Stored> read(const CommandCall& call) const;
  static const Stored& pass(Stored& stored) { return stored; }
};

}  // namespace args

/// Reads the arguments of one call and runs its handler.
using CommandRunner = std::function<CommandReply(const CommandCall& call)>;

struct CommandRow {
  std::string_view name;
  RunMode run = RunMode::sync;
  CommandRunner runner;
  bool answers_itself = false;  // a handler that succeeds answers later through args::Answer
  CommandAreas areas = 0;       // the areas its args::Serves arguments name; 0 for records only
  /// Where an asynchronous call runs: on the pool, or, for a handler that
  /// waits on something outside the program, on the workers kept for that.
  framework::Workers workers = framework::Workers::pool;
  /// The windows (labels) whose pages may call it; empty for every window. A
  /// call from another window is refused before any of its arguments is read.
  std::vector<std::string_view> callers = {};
};

namespace detail {

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {};

template <class T>
nlohmann::ordered_json answer_value(T&& value) {
  using V = std::decay_t<T>;
  if constexpr (std::is_same_v<V, nlohmann::ordered_json>) {
    return std::forward<T>(value);
  } else if constexpr (std::is_same_v<V, nlohmann::json>) {
    return nlohmann::ordered_json(value);
  } else if constexpr (std::is_same_v<V, Unit>) {
    return nullptr;
  } else {
    return strict_json::write(value);
  }
}

template <class R>
CommandReply to_reply(R&& result) {
  using T = std::decay_t<R>;
  if constexpr (IsResult<T>::value) {
    if (!result.ok()) return Error{result.error()};
    return answer_value(std::move(result).value());
  } else {
    return answer_value(std::forward<R>(result));
  }
}

template <class Spec>
struct AreaOf : std::integral_constant<CommandAreas, 0> {};
template <class Area>
struct AreaOf<args::Serves<Area>> : std::integral_constant<CommandAreas, area_bit(Area::kArea)> {};

template <class Handler, class Specs, std::size_t... I>
CommandReply run_with_arguments(const Handler& handler, const Specs& specs, const CommandCall& call,
                                std::index_sequence<I...>) {
  std::tuple<std::optional<typename std::tuple_element_t<I, Specs>::Stored>...> values;
  std::string error;
  auto read_one = [&]<std::size_t J>() {
    auto read = std::get<J>(specs).read(call);
    if (!read) {
      error = read.error();
      return false;
    }
    std::get<J>(values).emplace(std::move(read).value());
    return true;
  };
  (void)read_one;  // unused by commands without arguments
  // The first argument that cannot be read answers the call; later ones are not looked at.
  if (!(read_one.template operator()<I>() && ...)) return Error{std::move(error)};
  using R = std::invoke_result_t<const Handler&,
                                 decltype(std::tuple_element_t<I, Specs>::pass(*std::get<I>(values)))...>;
  if constexpr (std::is_void_v<R>) {
    handler(std::tuple_element_t<I, Specs>::pass(*std::get<I>(values))...);
    return nlohmann::ordered_json(nullptr);
  } else {
    return to_reply(handler(std::tuple_element_t<I, Specs>::pass(*std::get<I>(values))...));
  }
}

}  // namespace detail

/// A row of the command table: its name, how it runs, its handler and its
/// arguments in reading order.
template <class Handler, class... Specs>
CommandRow command(std::string_view name, RunMode run, Handler handler, Specs... specs) {
  CommandRunner runner = [handler = std::move(handler), specs = std::make_tuple(std::move(specs)...)](
                             const CommandCall& call) -> CommandReply {
    return detail::run_with_arguments(handler, specs, call, std::index_sequence_for<Specs...>{});
  };
  return CommandRow{name, run, std::move(runner), false,
                    static_cast<CommandAreas>((CommandAreas{0} | ... | detail::AreaOf<Specs>::value))};
}

/// A row whose handler answers itself, later and from any thread, through its
/// args::Answer argument once it succeeds; a failure it returns, one of its
/// arguments or a fault that escapes it is answered at once as for any row.
template <class Handler, class... Specs>
CommandRow answered_later(std::string_view name, RunMode run, Handler handler, Specs... specs) {
  CommandRow row = command(name, run, std::move(handler), std::move(specs)...);
  row.answers_itself = true;
  return row;
}

/// The row, run on the workers of what waits outside the program (the network).
inline CommandRow waits_outside(CommandRow row) {
  row.workers = framework::Workers::outside;
  return row;
}

/// The row, called only from the windows named: for a row whose effect
/// reaches past the window that calls it.
inline CommandRow called_from(std::initializer_list<std::string_view> windows, CommandRow row) {
  row.callers.assign(windows);
  return row;
}

/// Whether the program takes a call of `row` from `caller` at all, before any
/// of its arguments is read: the not-found error for a row of an area the
/// context does not serve, command_not_allowed_error for a window the row does
/// not take calls from.
Status admit_call(const CommandRow& row, const CommandContext& context, const CallingDocument& caller);

/// "command <name> refused: <reason>": an asynchronous call its workers did not take.
std::string refused_call_error(std::string_view command, std::string_view reason);

/// Reads the arguments of one call of `row` and runs its handler; a fault that
/// escapes the handler becomes an error answer. A call admit_call refuses is
/// answered with its refusal.
CommandReply run_command(const CommandRow& row, const nlohmann::json& args, CommandContext& context,
                         const CallingDocument& caller = CallingDocument{},
                         const framework::Responder* responder = nullptr);

/// Runs one call of `row` and answers it with the reply; a row that answers
/// itself is answered here only when it fails.
void answer_command(const CommandRow& row, const nlohmann::json& args, CommandContext& context,
                    const CallingDocument& caller, const framework::Responder& responder);

/// The program's command entry: false for a name that is not in the table
/// (the call is left unanswered); otherwise the call is answered exactly once,
/// at once for a synchronous command, from its task for an asynchronous one
/// (at once with refused_call_error when its workers refuse the task, and with
/// the refusal of admit_call before any task).
bool invoke_handler(const framework::Invocation& invocation, const framework::Responder& responder,
                    const std::shared_ptr<CommandContext>& context);

/// The dispatcher the framework calls: invoke_handler, and the not-found error
/// for a name it does not handle.
framework::CommandDispatcher make_command_dispatcher(std::shared_ptr<CommandContext> context);

}  // namespace nolu
