#pragma once

#include <string>
#include <string_view>

namespace nolu {

/// The log target of the native side's own records.
inline constexpr std::string_view kNativeLogTarget = "native";

/// Optional work that failed and the program goes on without: one line on
/// standard error and a warning in the program log.
void report_native_problem(const std::string& line);

/// A stop the program cannot go on from: the line on standard error, an error
/// in the program log and the log written out. Returns the exit code for it (101).
int report_fatal_stop(const std::string& line);

}  // namespace nolu
