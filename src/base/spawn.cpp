#include "base/spawn.h"

#include <fcntl.h>
#include <spawn.h>

extern char** environ;

namespace nolu {
namespace {

std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

SpawnOptions program_options(const std::string& program, const std::vector<std::string>& args) {
  SpawnOptions options;
  options.path = program;
  options.argv.reserve(args.size() + 1);
  options.argv.push_back(program);
  options.argv.insert(options.argv.end(), args.begin(), args.end());
  return options;
}

Result<pid_t, SpawnFailure> spawn_program(const SpawnOptions& options) {
  std::vector<std::string> arguments = options.argv;
  std::vector<char*> argv = pointers(arguments);
  std::vector<std::string> environment = options.environment.value_or(std::vector<std::string>{});
  std::vector<char*> envp = pointers(environment);

  // No actions and no attributes are passed as none at all, as a bare posix_spawn call would.
  const bool acts = options.null_input || !options.descriptors.empty() || options.close_from >= 0;
  posix_spawn_file_actions_t actions;
  if (acts) {
    posix_spawn_file_actions_init(&actions);
    if (options.null_input) posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    for (const SpawnDescriptor& descriptor : options.descriptors) {
      if (descriptor.from >= 0)
        posix_spawn_file_actions_adddup2(&actions, descriptor.from, descriptor.to);
      else
        posix_spawn_file_actions_addclose(&actions, descriptor.to);
    }
    if (options.close_from >= 0) posix_spawn_file_actions_addclosefrom_np(&actions, options.close_from);
  }
  posix_spawnattr_t attributes;
  if (options.own_session) {
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  }
  pid_t pid = 0;
  const int error = ::posix_spawn(&pid, options.path.c_str(), acts ? &actions : nullptr,
                                  options.own_session ? &attributes : nullptr, argv.data(),
                                  options.environment ? envp.data() : environ);
  if (acts) posix_spawn_file_actions_destroy(&actions);
  if (options.own_session) posix_spawnattr_destroy(&attributes);
  if (error != 0) return SpawnFailure{error};
  return pid;
}

}  // namespace nolu
