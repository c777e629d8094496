#pragma once

namespace nolu::installer_shell {

/// The entry of NoluMoxleSetup: builds the context on its own thread with an
/// 8 MiB stack, then runs the shell. Exit codes: 0 after the window closed,
/// 101 for a fatal stop at start-up (its text on standard error only).
int installer_shell_main(int argc, char** argv);

}  // namespace nolu::installer_shell
