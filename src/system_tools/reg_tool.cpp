#include "system_tools/reg_tool.h"

#include <optional>

#include "lib/storage/registry_store.h"
#include "system_tools/tool_arguments.h"

namespace nolu {
namespace {

constexpr std::string_view kUsage = "Type \"REG DELETE /?\" for usage.\n";

ToolOutcome failure(std::string text) { return {1, "", std::move(text)}; }

ToolOutcome invalid(std::string_view detail) {
  return failure("ERROR: Invalid syntax. " + std::string(detail) + "\n" + std::string(kUsage));
}

}  // namespace

ToolOutcome run_reg_tool(const std::vector<std::string>& args, const std::filesystem::path& registry_folder) {
  if (args.empty() || !switch_is(args[0], "delete"))
    return failure("ERROR: Invalid argument/option - '" + (args.empty() ? std::string() : args[0]) +
                   "'.\nType \"REG /?\" for usage.\n");
  if (args.size() < 2) return invalid("A key name is required.");
  std::optional<std::string> value_name;
  bool force = false;
  for (std::size_t i = 2; i < args.size(); ++i) {
    if (switch_is(args[i], "/v") && !value_name && i + 1 < args.size()) {
      value_name = args[++i];
    } else if (switch_is(args[i], "/f") && !force) {
      force = true;
    } else {
      return failure("ERROR: Invalid argument/option - '" + args[i] + "'.\n" + std::string(kUsage));
    }
  }
  if (!force) return invalid("This tool never asks for a confirmation: give /f.");
  auto key = parse_registry_key_path(args[1]);
  if (!key || key->key.empty()) return failure("ERROR: Invalid key name.\n" + std::string(kUsage));

  auto deleted = value_name ? delete_registry_value(registry_folder, *key, *value_name)
                            : delete_registry_key(registry_folder, *key);
  if (!deleted) return failure("ERROR: " + deleted.error() + "\n");
  if (!deleted.value())
    return failure("ERROR: The system was unable to find the specified registry key or value.\n");
  return {0, "The operation completed successfully.\n", ""};
}

}  // namespace nolu
