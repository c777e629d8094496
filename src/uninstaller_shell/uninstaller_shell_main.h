#pragma once

namespace nolu::uninstaller_shell {

/// The entry of NoluMoxleUninstaller: builds the context, then takes the role
/// its command line gives (launcher, silent or windowed copy).
int uninstaller_shell_main(int argc, char** argv);

}  // namespace nolu::uninstaller_shell
