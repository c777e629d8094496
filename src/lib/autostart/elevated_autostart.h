#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/result.h"
#include "lib/core/child_program.h"

// The two commands that read and switch the elevated autostart, over the
// `schtasks` and `reg` tools. What they need of the system comes in as
// services, so that the whole logic runs against a fake in tests.
namespace nolu {

/// How a tool run ended: its exit code and both captured outputs.
using ToolRun = ChildRun;

/// Runs `tool` ("schtasks" or "reg") with the arguments and waits for it; the
/// error is the text after "<tool> spawn failed: " (the system's, or "timed out").
using ToolRunner =
    std::function<Result<ToolRun>(const std::string& tool, const std::vector<std::string>& args)>;

struct AutostartServices {
  std::string identifier;
  ToolRunner run_tool;
  /// The running program's path as recorded at start; the error is the system's text.
  std::function<Result<std::filesystem::path>()> executable;
  /// Writes the definition file in a private folder and answers its path; the error is the system's text.
  std::function<Result<std::filesystem::path>(const std::string& bytes)> write_task_file;
  std::function<void(const std::filesystem::path&)> remove_task_file;
};

inline constexpr const char* kRunKey = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
/// The Run values of both editions' spellings, removed in this order.
extern const std::vector<std::string> kLegacyRunValues;

/// "<prefix> (exit=<code>): <stderr trimmed> <stdout trimmed>".
std::string describe_command_failure(const std::string& prefix, const ToolRun& run);

/// Whether the task of the edition exists (schtasks /Query exits 0); the error when schtasks cannot run.
Result<bool> query_elevated_autostart_task(const AutostartServices& services);

/// Removes the legacy Run values, then creates (true) or deletes (false) the task.
Status set_elevated_autostart(const AutostartServices& services, bool enabled);

}  // namespace nolu
