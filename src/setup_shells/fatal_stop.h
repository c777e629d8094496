#pragma once

#include <string>

namespace nolu::setup_shells {

/// A shell's stop at start-up: its text on standard error only (the shells
/// keep no program log). Returns the exit code for it, 101.
int fatal_stop(const std::string& message);

}  // namespace nolu::setup_shells
