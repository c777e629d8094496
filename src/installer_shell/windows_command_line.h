#pragma once

#include <string>
#include <string_view>
#include <vector>

// The command lines of the Windows build, kept as tested text functions; the
// Linux build passes the same arguments as an argv.
namespace nolu::installer_shell {

/// The text in double quotes, read back whole by the usual Windows splitting
/// rules (2n backslashes before a quote are n; 2n + 1 are n and a quote).
std::string quote_windows_argument(std::string_view text);

/// A regular argument: unchanged unless empty or holding a blank or a tab.
std::string windows_regular_argument(std::string_view text);

/// What the install worker gives the package.
struct NsisInvocation {
  std::string progress_path;
  std::string install_dir;
  bool ota_update = false;
  std::vector<std::string> forwarded_args;
  std::string desktop_shortcut_flag = "1";
  std::string start_menu_shortcut_flag = "1";
};

/// The package's arguments, one per entry, "/D=" last; in an update run the
/// third is "/P /UPDATE /ARGS" followed by each forwarded argument quoted.
std::vector<std::string> nsis_arguments(const NsisInvocation& invocation);

/// The Windows command line: the program quoted, then each argument after a
/// blank (the progress file, the update argument and "/D=" raw).
std::string nsis_command_line(std::string_view program, const NsisInvocation& invocation);

/// The page's language when it is one of the ten codes, else "en".
std::string_view launch_locale_code(std::string_view locale);

/// The arguments of the started companion: the forwarded ones without any
/// earlier "--installer-locale=", then "--installer-locale=<code>".
std::vector<std::string> launch_arguments(const std::vector<std::string>& forwarded, std::string_view locale);

/// The same as the Windows parameters text: each forwarded argument quoted,
/// single blanks between, the option last and unquoted.
std::string launch_parameters_text(const std::vector<std::string>& forwarded, std::string_view locale);

}  // namespace nolu::installer_shell
