#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace nolu::package {

/// The package's switches, one per argument; a value is the rest of its
/// argument, never cut at "/".
struct PackageOptions {
  bool silent = false;                     // "/S"
  std::optional<std::string> install_dir;  // "/D=", always the last argument
  std::string progress_file;               // "/PROGRESSFILE="
  std::string desktop_shortcut = "1";      // "/DESKTOPSHORTCUT="
  std::string start_menu_shortcut = "1";   // "/STARTMENUSHORTCUT="
  bool passive = false;                    // "/P"
  bool update = false;                     // "/UPDATE"
  bool run_after = false;                  // "/R"
  bool no_shortcuts = false;               // "/NS"
  std::vector<std::string> forwarded;      // the arguments after "/ARGS"
};

inline constexpr std::string_view kPackageUsage =
    "usage: NoluMoxleSetup.exe /S [/PROGRESSFILE=path] [/DESKTOPSHORTCUT=0|1] [/STARTMENUSHORTCUT=0|1] "
    "[/P] [/UPDATE] [/R] [/NS] [/ARGS arg...] [/D=folder]";

/// The options, or a text saying which argument is wrong. Names are compared
/// without regard to ASCII case, except "/S" and "/D=" (exact).
Result<PackageOptions> parse_package_options(const std::vector<std::string>& arguments);

}  // namespace nolu::package
