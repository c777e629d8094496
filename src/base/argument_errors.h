#pragma once

#include <string>
#include <string_view>

namespace nolu {

/// The errors of a command's arguments, as every command answers them:
/// "command <name> missing required key <key>" and
/// "invalid args `<key>` for command `<name>`: <reason>".
std::string missing_key_error(std::string_view command, std::string_view key);
std::string invalid_argument_error(std::string_view command, std::string_view key, std::string_view reason);

}  // namespace nolu
