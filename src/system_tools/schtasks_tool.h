#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// `schtasks` for the subset the programs use, on XDG autostart entries: a
// task is one entry in the user's autostart folder that starts its command
// at the next login. Answers with the Windows tool's exit codes and texts.
namespace nolu {

struct ToolOutcome {
  int exit_code = 0;
  std::string out;
  std::string err;
};

/// The entry file of a task: "NoluMoxleGlobal\\ElevatedAutostart" gives
/// "nolumoxleglobal-elevatedautostart.desktop" (task names ignore case). A
/// name with "/", an empty, "." or ".." part, or a control character gives none.
std::optional<std::string> task_entry_file_name(std::string_view task_name);

/// The autostart entry of a task: its command quoted for Exec, the logon delay as X-GNOME-Autostart-Delay.
std::string task_autostart_entry(std::string_view task_name, std::string_view description,
                                 std::string_view command, std::optional<long> delay_seconds);

/// Runs `schtasks` with its arguments (program name excluded) on the autostart folder.
ToolOutcome run_schtasks_tool(const std::vector<std::string>& args,
                              const std::filesystem::path& autostart_folder, const std::string& host_name);

}  // namespace nolu
