#include "installer_shell/windows_command_line.h"

#include <array>

namespace nolu::installer_shell {

namespace {

constexpr std::string_view kInstallerLocaleOption = "--installer-locale=";

}  // namespace

std::string quote_windows_argument(std::string_view text) {
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (const char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(2 * backslashes + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    quoted += c;
    backslashes = 0;
  }
  quoted.append(2 * backslashes, '\\');
  quoted += '"';
  return quoted;
}

std::string windows_regular_argument(std::string_view text) {
  if (!text.empty() && text.find_first_of(" \t") == std::string_view::npos) return std::string(text);
  return quote_windows_argument(text);
}

std::vector<std::string> nsis_arguments(const NsisInvocation& invocation) {
  std::vector<std::string> arguments{"/S", "/PROGRESSFILE=" + invocation.progress_path};
  if (invocation.ota_update) {
    std::string update = "/P /UPDATE /ARGS";
    for (const std::string& argument : invocation.forwarded_args)
      update += ' ' + quote_windows_argument(argument);
    arguments.push_back(std::move(update));
  } else {
    arguments.push_back("/DESKTOPSHORTCUT=" + invocation.desktop_shortcut_flag);
    arguments.push_back("/STARTMENUSHORTCUT=" + invocation.start_menu_shortcut_flag);
  }
  arguments.push_back("/D=" + invocation.install_dir);
  return arguments;
}

std::string nsis_command_line(std::string_view program, const NsisInvocation& invocation) {
  std::string line = '"' + std::string(program) + '"';
  const std::vector<std::string> arguments = nsis_arguments(invocation);
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const bool raw = i == 1 || i + 1 == arguments.size() || (invocation.ota_update && i == 2);
    line += ' ';
    line += raw ? arguments[i] : windows_regular_argument(arguments[i]);
  }
  return line;
}

std::string_view launch_locale_code(std::string_view locale) {
  static constexpr std::array<std::string_view, 10> kCodes = {"zh", "en", "tw", "jp", "kr",
                                                              "fr", "de", "es", "pt", "th"};
  for (std::string_view code : kCodes) {
    if (code == locale) return code;
  }
  return "en";
}

std::vector<std::string> launch_arguments(const std::vector<std::string>& forwarded,
                                          std::string_view locale) {
  std::vector<std::string> arguments;
  for (const std::string& argument : forwarded) {
    if (!argument.starts_with(kInstallerLocaleOption)) arguments.push_back(argument);
  }
  arguments.push_back(std::string(kInstallerLocaleOption) + std::string(launch_locale_code(locale)));
  return arguments;
}

std::string launch_parameters_text(const std::vector<std::string>& forwarded, std::string_view locale) {
  const std::vector<std::string> arguments = launch_arguments(forwarded, locale);
  std::string text;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (!text.empty()) text += ' ';
    text += i + 1 == arguments.size() ? arguments[i] : quote_windows_argument(arguments[i]);
  }
  return text;
}

}  // namespace nolu::installer_shell
