// `reg` beside the programs: deletes values and keys of the registry store.
#include <cstdio>
#include <string>
#include <vector>

#include "lib/core/app_paths.h"
#include "lib/storage/registry_store.h"
#include "system_tools/reg_tool.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const nolu::ToolOutcome outcome =
      nolu::run_reg_tool(args, nolu::registry_folder(nolu::process_environment()));
  std::fputs(outcome.out.c_str(), stdout);
  std::fputs(outcome.err.c_str(), stderr);
  return outcome.exit_code;
}
