// `reg` beside the programs: deletes values and keys of the registry store.
#include <cstdio>
#include <string>
#include <vector>

#include "base/app_paths.h"
#include "lib/storage/registry_store.h"
#include "system_tools/reg_tool.h"
#include "system_tools/scheme_registration.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const nolu::EnvLookup env = nolu::process_environment();
  const nolu::ToolOutcome outcome = nolu::run_reg_tool(args, nolu::registry_folder(env));
  if (auto scheme = nolu::deleted_scheme_key(args)) {
    const nolu::AppFolders folders = nolu::resolve_app_folders(env);
    nolu::remove_scheme_registration(*scheme, folders.local_app_data, folders.roaming_app_data);
  }
  std::fputs(outcome.out.c_str(), stdout);
  std::fputs(outcome.err.c_str(), stderr);
  return outcome.exit_code;
}
