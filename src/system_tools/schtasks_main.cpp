// `schtasks` beside the programs: the scheduled tasks they use, as XDG autostart entries.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/app_paths.h"
#include "system_tools/schtasks_tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0) host[0] = '\0';
  const auto folders = nolu::resolve_app_folders(nolu::process_environment());
  const nolu::ToolOutcome outcome =
      nolu::run_schtasks_tool(args, std::filesystem::path(folders.roaming_app_data) / "autostart", host);
  std::fputs(outcome.out.c_str(), stdout);
  std::fputs(outcome.err.c_str(), stderr);
  return outcome.exit_code;
}
