#include "package_launch.h"

#include <spawn.h>

#include <cstring>

extern char** environ;

namespace nolu::package {

Status start_installed_program(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> owned{program.string()};
  owned.insert(owned.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  // The program outlives the package, which ends right after the start.
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  posix_spawn_file_actions_t descriptors;
  ::posix_spawn_file_actions_init(&descriptors);
  ::posix_spawn_file_actions_addclosefrom_np(&descriptors, 3);
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, program.c_str(), &descriptors, &attributes, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&descriptors);
  ::posix_spawnattr_destroy(&attributes);
  if (error != 0) return fail(std::strerror(error));
  return ok_status();
}

}  // namespace nolu::package
