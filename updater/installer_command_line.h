#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "updater/config.h"

// The installer's command line: the parameter text handed to an NSIS or MSI
// installer, the escaping of the program's own arguments, and the split of
// such a text back into arguments by the Windows rules.
namespace nolu::updater {

enum class InstallerKind { Nsis, Msi };

/// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8_text(std::string_view bytes);

/// One argument for an NSIS installer: quoted when empty or holding a blank,
/// a tab or "/", with backslashes doubled only where a quote follows.
std::string quote_nsis_argument(std::string_view argument);

/// One argument inside the MSI property LAUNCHAPPARGS.
std::string quote_msi_property_argument(std::string_view argument);

/// The parameter text: mode items, /UPDATE, the installer arguments
/// unchanged, /ARGS and the quoted program arguments for NSIS; /i, the
/// quoted package, the mode, /promptrestart, the installer arguments,
/// AUTOLAUNCHAPP=True and LAUNCHAPPARGS="..." for MSI; joined by one blank.
std::string build_installer_parameters(InstallerKind kind, std::string_view package_path,
                                       WindowsUpdateInstallMode mode,
                                       const std::vector<std::string>& installer_args,
                                       const std::vector<std::string>& program_args);

/// Splits a command line as a Windows program reads its arguments: blanks
/// and tabs separate outside double quotes; 2n backslashes before a quote
/// give n and the quote groups, 2n + 1 give n and a literal quote; other
/// backslashes are literal.
std::vector<std::string> split_windows_command_line(std::string_view text);

}  // namespace nolu::updater
