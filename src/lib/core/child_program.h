#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"

namespace nolu {

/// How a child program ended: its exit code (minus the signal's number when a
/// signal ended it) and what it wrote to its standard output and error.
struct ChildRun {
  int exit_code = 0;
  std::string out;
  std::string err;
};

/// Each output keeps at most this much; the rest is read and dropped.
inline constexpr std::size_t kMaxChildOutput = 1024 * 1024;

/// Starts the program with the arguments (standard input from /dev/null, no
/// other descriptor of ours), captures both outputs and waits for its end. A
/// program still running after `limit` is killed and the run answers the error
/// "timed out"; a program that cannot be started answers the system's text.
Result<ChildRun> run_child_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                                   std::chrono::milliseconds limit);

}  // namespace nolu
