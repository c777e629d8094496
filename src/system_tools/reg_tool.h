#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "system_tools/schtasks_tool.h"

// `reg` for the subset the programs use, on the registry store: "delete <key>
// /v <name> /f" removes one value, "delete <key> /f" the key with its
// subkeys. Answers with the Windows tool's exit codes and texts; it never asks.
namespace nolu {

/// Runs `reg` with its arguments (program name excluded) on the registry store in `registry_folder`.
ToolOutcome run_reg_tool(const std::vector<std::string>& args, const std::filesystem::path& registry_folder);

}  // namespace nolu
