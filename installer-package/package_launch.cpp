#include "package_launch.h"

#include <cstring>

#include "base/spawn.h"

namespace nolu::package {

Status start_installed_program(const std::filesystem::path& program,
                               const std::vector<std::string>& arguments) {
  SpawnOptions options = program_options(program.string(), arguments);
  // The program outlives the package, which ends right after the start.
  options.own_session = true;
  options.close_from = 3;
  if (auto started = spawn_program(options); !started) return fail(std::strerror(started.error().error));
  return ok_status();
}

}  // namespace nolu::package
