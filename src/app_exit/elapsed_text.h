#pragma once

#include <chrono>
#include <string>

namespace nolu::app_exit {

/// An elapsed time as the debug logs write it: a decimal number in the
/// largest unit that keeps it at least 1 ("s", "ms", "µs", "ns"), without
/// trailing zeros, as in 1.25s or 480ms.
std::string elapsed_text(std::chrono::nanoseconds elapsed);

}  // namespace nolu::app_exit
