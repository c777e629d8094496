#pragma once

#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "base/result.h"

// The one place the tree starts a program with posix_spawn. Each caller says
// what the child gets of its own process; everything not named is as the
// caller has it (descriptors without close-on-exec included).
namespace nolu {

/// A descriptor of ours placed at `to` in the child; `from` -1 closes `to` there instead.
struct SpawnDescriptor {
  int from = -1;
  int to = -1;
};

struct SpawnOptions {
  /// What is executed: the program's path, or a descriptor's (/proc/self/fd/N).
  std::string path;
  /// The arguments, the program's name first.
  std::vector<std::string> argv;
  /// Standard input from /dev/null.
  bool null_input = false;
  /// Placed in this order, after the standard input.
  std::vector<SpawnDescriptor> descriptors;
  /// Every descriptor from this number up is closed in the child; -1 closes none.
  int close_from = -1;
  /// A session of its own, so that the program outlives ours.
  bool own_session = false;
  /// The child's environment as NAME=value entries; none: ours.
  std::optional<std::vector<std::string>> environment;
};

/// The options that run `program` by its path, with `args` after its name and
/// nothing else set.
SpawnOptions program_options(const std::string& program, const std::vector<std::string>& args);

/// The system's error number when the program could not be started.
struct SpawnFailure {
  int error = 0;
};

/// Starts the program as `options` say and answers its process id.
Result<pid_t, SpawnFailure> spawn_program(const SpawnOptions& options);

}  // namespace nolu
