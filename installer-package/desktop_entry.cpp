#include "desktop_entry.h"

#include <sstream>

namespace nolu::package {

namespace {

// Exec's quoting: inside double quotes a backslash escapes '"', '`', '$'
// and '\'; the file's own escaping then doubles every backslash; '%' is a
// field code unless doubled.
std::string exec_quoted(std::string_view program) {
  std::string quoted = "\"";
  for (const char c : program) {
    if (c == '"' || c == '`' || c == '$') {
      quoted += "\\\\";
    } else if (c == '\\') {
      quoted += "\\\\\\";
    } else if (c == '%') {
      quoted += '%';
    }
    quoted += c;
  }
  return quoted + '"';
}

std::string exec_line(std::string_view program) { return "Exec=" + exec_quoted(program); }

}  // namespace

std::string desktop_entry_text(std::string_view program) {
  return "[Desktop Entry]\nType=Application\nName=Nolu Moxle\n" + exec_line(program) +
         "\nTerminal=false\nStartupWMClass=" + std::string(kCompanionWindowClass) + "\n";
}

std::optional<std::string> desktop_entry_target(std::string_view text) {
  std::istringstream lines{std::string(text)};
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("Exec=")) continue;
    // The file's escapes first, then Exec's own quoting.
    std::string exec;
    for (std::size_t i = 5; i < line.size(); ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char next = line[++i];
        exec += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
      } else {
        exec += line[i];
      }
    }
    std::string target;
    const bool quoted = exec.starts_with('"');
    for (std::size_t i = quoted ? 1 : 0; i < exec.size(); ++i) {
      const char c = exec[i];
      if (quoted && c == '\\' && i + 1 < exec.size()) {
        target += exec[++i];
      } else if (quoted ? c == '"' : c == ' ') {
        return target;
      } else if (c == '%' && i + 1 < exec.size() && exec[i + 1] == '%') {
        target += exec[++i];
      } else {
        target += c;
      }
    }
    return quoted ? std::nullopt : std::optional<std::string>(target);
  }
  return std::nullopt;
}

std::string repoint_desktop_entry(std::string_view text, std::string_view program) {
  std::istringstream lines{std::string(text)};
  std::string result;
  for (std::string line; std::getline(lines, line);) {
    result += line.starts_with("Exec=") ? exec_line(program) : line;
    result += '\n';
  }
  return result;
}

}  // namespace nolu::package
