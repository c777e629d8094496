// The Windows command-line splitter and the quoting that must survive it:
// one argument quoted reads back whole, and the companion's start parameters
// read back as its arguments. The input is a list of arguments between NULs,
// and is also split as a command line itself.
#include "fuzz_support.h"
#include "installer_shell/windows_command_line.h"
#include "updater/installer_command_line.h"
#include "updater/quoted_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace nolu;
  const std::string_view text = fuzz::text_of(data, size);
  for (const std::string& argument : updater::split_windows_command_line(text))
    NOLU_FUZZ_CHECK(!argument.empty() || text.find('"') != std::string_view::npos);

  const std::vector<std::string> arguments = fuzz::split(text);
  for (const std::string& argument : arguments) {
    NOLU_FUZZ_CHECK(updater::split_windows_command_line(installer_shell::quote_windows_argument(argument)) ==
                    std::vector<std::string>{argument});
    (void)updater::quoted_text(argument);
    (void)updater::valid_utf8_text(argument);
    (void)updater::quote_nsis_argument(argument);
    (void)updater::quote_msi_property_argument(argument);
  }
  const std::string locale = arguments.front().substr(0, 2);
  NOLU_FUZZ_CHECK(updater::split_windows_command_line(installer_shell::launch_parameters_text(arguments, locale)) ==
                  installer_shell::launch_arguments(arguments, locale));

  installer_shell::NsisInvocation invocation;
  invocation.progress_path = arguments.front();
  invocation.install_dir = arguments.back();
  invocation.ota_update = size % 2;
  invocation.forwarded_args = arguments;
  (void)installer_shell::nsis_command_line("C:\\Temp\\NoluMoxleSetup.exe", invocation);
  for (auto kind : {updater::InstallerKind::Nsis, updater::InstallerKind::Msi})
    (void)updater::build_installer_parameters(kind, arguments.back(), updater::WindowsUpdateInstallMode::passive,
                                              arguments, arguments);
  return 0;
}
