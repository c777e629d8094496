#include "framework/command_route.h"

#include <cctype>
#include <string>

#include "base/strict_json.h"

namespace nolu::framework {

namespace {
constexpr std::string_view kPluginPrefix = "plugin:";
}

bool is_plugin_command(std::string_view name) {
  return name.substr(0, kPluginPrefix.size()) == kPluginPrefix;
}

std::optional<CommandKey> parse_command_key(std::string_view name) {
  if (!is_plugin_command(name)) return std::nullopt;
  std::string_view rest = name.substr(kPluginPrefix.size());
  auto bar = rest.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return std::nullopt;
  if (rest.find('|', bar + 1) != std::string_view::npos) return std::nullopt;
  return CommandKey{std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

bool json_nesting_exceeds(std::string_view text, std::size_t limit) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}

Result<nlohmann::json> parse_call_arguments(std::string_view command, std::string_view body) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) return nlohmann::json::object();
  // Copying and writing a value recurse once per level: a value nested deep
  // enough would overflow the stack, so it is refused before it is built.
  if (json_nesting_exceeds(body, kMaxArgumentDepth))
    return fail("the arguments of command " + std::string(command) + " are nested deeper than " +
                std::to_string(kMaxArgumentDepth) + " levels");
  // The strict reader: a key given twice would otherwise be settled silently
  // before any record reader could refuse it.
  auto parsed = strict_json::parse(body);
  if (!parsed) {
    if (parsed.error().starts_with("duplicate field"))
      return fail("the arguments of command " + std::string(command) + " hold a " + parsed.error());
    return fail("invalid JSON in the arguments of command " + std::string(command));
  }
  nlohmann::json args = std::move(parsed).value();
  if (!args.is_object())
    return fail("the arguments of command " + std::string(command) + " must be a JSON object, not " +
                args.type_name());
  return args;
}

bool is_valid_event_name(std::string_view name) {
  if (name.empty() || name.size() > kMaxEventNameBytes) return false;
  for (unsigned char c : name)
    if (!std::isalnum(c) && c != '-' && c != '/' && c != ':' && c != '_') return false;
  return true;
}

std::string invalid_event_name_error(std::string_view name) {
  if (name.size() > kMaxEventNameBytes)
    return "an event name of " + std::to_string(name.size()) + " bytes refused: at most " +
           std::to_string(kMaxEventNameBytes) + " bytes";
  return "invalid event name \"" + std::string(name) + "\"";
}

std::string native_event_error(std::string_view event) {
  return "event \"" + std::string(event) + "\" is sent only by the program; a page may not emit it";
}

bool may_send_page_event(const PageEventSenders& senders, std::string_view event, std::string_view label) {
  const auto found = senders.find(event);
  return found == senders.end() || found->second.contains(label);
}

std::string event_not_allowed_error(std::string_view event, std::string_view label) {
  return "event \"" + std::string(event) + "\" not allowed from window \"" + std::string(label) + "\"";
}

std::string command_not_found_error(std::string_view key) {
  return "command " + std::string(key) + " not found";
}

std::string command_not_allowed_error(std::string_view key, std::string_view label) {
  return "command " + std::string(key) + " not allowed on window \"" + std::string(label) + "\"";
}

std::string plugin_not_available_error(std::string_view area) {
  return "plugin " + std::string(area) + " not available";
}

std::string not_available_error(std::string_view command) {
  return "command " + std::string(command) + " is not available yet";
}

}  // namespace nolu::framework
