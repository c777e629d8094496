#pragma once

#include <string_view>

namespace nolu::installer_shell {

/// The payload frame the build linked into the program.
struct CarriedPayload {
  std::string_view frame_head;
  std::string_view package;
  std::string_view metadata;
};

/// The entry of NoluMoxleSetup: builds the context on its own thread with an
/// 8 MiB stack, then runs the shell. Exit codes: 0 after the window closed,
/// 101 for a fatal stop at start-up (its text on standard error only).
int installer_shell_main(int argc, char** argv, CarriedPayload payload);

}  // namespace nolu::installer_shell
