#pragma once

#include <string_view>

namespace nolu {

/// The exit code of a program that stops before it runs: its generated context
/// is broken or its set-up failed. Every program of the tree ends so.
inline constexpr int kFatalExitCode = 101;

/// The stop's one line on standard error, written out at once; returns kFatalExitCode.
int write_fatal_stop(std::string_view line);

}  // namespace nolu
