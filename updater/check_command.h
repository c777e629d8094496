#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/resource_table.h"
#include "base/result.h"
#include "updater/updater_builder.h"
#include "updater/updater_runtime.h"

// The updater plugin's command `check`: the configured endpoints, with the
// caller's headers, time-out, proxy, target and downgrade switch.
namespace nolu::updater {

using HeaderPairs = std::vector<std::pair<std::string, std::string>>;

/// A page's header list: an array of [name, value] text pairs.
Result<HeaderPairs> read_header_pairs(const nlohmann::json& value);

struct CheckArguments {
  std::optional<std::vector<std::pair<std::string, std::string>>> headers;
  std::optional<std::uint64_t> timeout;  // milliseconds
  std::optional<std::string> proxy;
  std::optional<std::string> target;
  std::optional<bool> allow_downgrades;
};

/// Reads the arguments in the order headers, timeout, proxy, target,
/// allowDowngrades (absent and null alike); the first of the wrong JSON type
/// answers "invalid args `<key>` for command `check`: <reason>".
Result<CheckArguments> read_check_arguments(const nlohmann::json& args);

/// Any release whose version differs from the running one is an update.
VersionComparison any_different_version();

/// The check: the found update's metadata (its release date in RFC 3339),
/// kept in the caller's resource table, or null; an error as its message.
Result<nlohmann::ordered_json> check_command(const UpdaterRuntime& runtime, const CallingDocument& caller,
                                             const nlohmann::json& args);

}  // namespace nolu::updater
