// The argument lists the shells, the package and the reg tool are started
// with (one argument between NULs, the program path first): the installer's
// launch mode (/UPDATE, /OTAEXE=, /R, /ARGS), the package's switches (/D=
// last), the uninstaller's roles and what it passes to its copy.
#include "fuzz_support.h"
#include "installer_shell/launch_mode.h"
#include "package_options.h"
#include "system_tools/reg_tool.h"
#include "uninstaller_shell/uninstaller_arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu;
  const std::vector<std::string> argv = fuzz::split(fuzz::text_of(data, size));

  const auto mode = installer_shell::parse_installer_arguments(argv);
  NOLU_FUZZ_CHECK(mode.args.size() < argv.size());
  NOLU_FUZZ_CHECK(std::equal(mode.args.rbegin(), mode.args.rend(), argv.rbegin()));
  (void)installer_shell::startup_log_line(mode);

  const std::vector<std::string> arguments(argv.begin() + 1, argv.end());
  if (auto options = package::parse_package_options(arguments)) {
    if (options.value().install_dir) NOLU_FUZZ_CHECK(arguments.back() == "/D=" + *options.value().install_dir);
    NOLU_FUZZ_CHECK(options.value().forwarded.size() <= arguments.size());
  }

  const auto launch = uninstaller_shell::parse_uninstaller_arguments(argv);
  // The copy started from the temporary folder takes the role the launcher meant.
  const std::string folder = arguments.empty() ? "/opt/Nolu Moxle" : arguments.back();
  if (!uninstaller_shell::is_silent_flag(folder)) {  // every argument counts, the folder's too
    std::vector<std::string> copy{"uninstall.exe"};
    for (auto& argument : uninstaller_shell::relaunch_arguments(folder, argv)) copy.push_back(argument);
    const auto relaunched = uninstaller_shell::parse_uninstaller_arguments(copy);
    const bool silent = std::any_of(argv.begin(), argv.end(), uninstaller_shell::is_silent_flag);
    NOLU_FUZZ_CHECK(relaunched.role ==
                    (silent ? uninstaller_shell::UninstallerRole::silent : uninstaller_shell::UninstallerRole::windowed));
    NOLU_FUZZ_CHECK(relaunched.install_dir == folder);
    if (launch.role == uninstaller_shell::UninstallerRole::silent) NOLU_FUZZ_CHECK(silent);
  }

  // Nothing was ever stored in this folder: no argument list may create it.
  const auto registry = fuzz::private_folder() / "nolu-registry";
  (void)run_reg_tool(arguments, registry);
  NOLU_FUZZ_CHECK(!std::filesystem::exists(registry));
  return 0;
}
