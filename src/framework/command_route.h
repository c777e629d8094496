#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/argument_errors.h"
#include "base/result.h"

namespace nolu::framework {

/// "plugin:<area>|<command>", split.
struct CommandKey {
  std::string area;
  std::string command;
  bool operator==(const CommandKey&) const = default;
};

/// True when the name carries the "plugin:" prefix (framework or plugin command).
bool is_plugin_command(std::string_view name);

/// The area and command of a plugin key; none when the key is malformed.
std::optional<CommandKey> parse_command_key(std::string_view name);

/// How deep a call's arguments may nest, the argument object itself counting as one level.
inline constexpr std::size_t kMaxArgumentDepth = 128;

/// True when the JSON text opens more than `limit` arrays and objects inside one another.
bool json_nesting_exceeds(std::string_view text, std::size_t limit);

/// The argument object of a call from its JSON body; an empty body is {}.
/// Malformed JSON, non-object arguments and arguments nested deeper than
/// kMaxArgumentDepth are errors naming the command.
Result<nlohmann::json> parse_call_arguments(std::string_view command, std::string_view body);

/// The longest event name, in bytes; the program's and the pages' are a few dozen.
inline constexpr std::size_t kMaxEventNameBytes = 256;

/// Event names: 1 to kMaxEventNameBytes bytes, letters, digits and "-/:_" only.
bool is_valid_event_name(std::string_view name);
/// The refusal of a name that is not an event name; one too long is told by its length, not its text.
std::string invalid_event_name_error(std::string_view name);
/// The refusal of a page's emit of an event that only the program sends.
std::string native_event_error(std::string_view event);

/// The events pages send whose effect reaches past the sending window, each with the labels of the
/// windows whose pages send it.
using PageEventSenders = std::map<std::string, std::set<std::string, std::less<>>, std::less<>>;

/// Whether the page of window `label` may send `event`: it is not one of `senders`, or names `label`.
bool may_send_page_event(const PageEventSenders& senders, std::string_view event, std::string_view label);

/// The refusal of an event its window does not send: `event "<name>" not allowed from window "<label>"`.
std::string event_not_allowed_error(std::string_view event, std::string_view label);

std::string command_not_found_error(std::string_view key);
std::string command_not_allowed_error(std::string_view key, std::string_view label);
std::string plugin_not_available_error(std::string_view area);
/// A command whose feature has not landed yet.
std::string not_available_error(std::string_view command);

}  // namespace nolu::framework
