#pragma once

#include <string>
#include <string_view>

namespace nolu {

/// The log target of the native side's own records.
inline constexpr std::string_view kNativeLogTarget = "native";

/// Optional work that failed and the program goes on without: one line on
/// standard error and a warning in the program log.
void report_native_problem(const std::string& line);

}  // namespace nolu
