#include "package_options.h"

#include "base/text.h"

namespace nolu::package {

namespace {

// The value of "name=value" when `argument` starts with `name` (any case).
std::optional<std::string> value_of(std::string_view argument, std::string_view name) {
  if (argument.size() < name.size() || !equals_ignoring_case(argument.substr(0, name.size()), name))
    return std::nullopt;
  return std::string(argument.substr(name.size()));
}

}  // namespace

Result<PackageOptions> parse_package_options(const std::vector<std::string>& arguments) {
  PackageOptions options;
  bool forwarding = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.starts_with("/D=")) {
      if (i + 1 != arguments.size()) return fail("/D= must be the last argument");
      options.install_dir = argument.substr(3);
      continue;
    }
    if (forwarding) {
      options.forwarded.push_back(argument);
      continue;
    }
    if (argument == "/S") {
      options.silent = true;
    } else if (auto progress = value_of(argument, "/PROGRESSFILE=")) {
      options.progress_file = *progress;
    } else if (auto desktop = value_of(argument, "/DESKTOPSHORTCUT=")) {
      options.desktop_shortcut = *desktop;
    } else if (auto start_menu = value_of(argument, "/STARTMENUSHORTCUT=")) {
      options.start_menu_shortcut = *start_menu;
    } else if (equals_ignoring_case(argument, "/P")) {
      options.passive = true;
    } else if (equals_ignoring_case(argument, "/UPDATE")) {
      options.update = true;
    } else if (equals_ignoring_case(argument, "/R")) {
      options.run_after = true;
    } else if (equals_ignoring_case(argument, "/NS")) {
      options.no_shortcuts = true;
    } else if (equals_ignoring_case(argument, "/ARGS")) {
      forwarding = true;
    } else {
      return fail("unknown argument: " + argument);
    }
  }
  return options;
}

}  // namespace nolu::package
