#include "diagnostics/default_browser.h"

#include "base/text.h"
#include "diagnostics/system_file.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kMaxSettingsFile = 1024 * 1024;

std::string_view trim(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

// The value of `key` in `group` of a key file; the first wins.
std::optional<std::string_view> key_file_value(std::string_view text, std::string_view group,
                                               std::string_view key) {
  bool in_group = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[') {
      in_group = line.back() == ']' && line.substr(1, line.size() - 2) == group;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (in_group && equals != std::string_view::npos && trim(line.substr(0, equals)) == key)
      return trim(line.substr(equals + 1));
  }
  return std::nullopt;
}

std::vector<fs::path> paths_of(const std::optional<std::string>& value, std::string_view fallback) {
  std::string text = value && !value->empty() ? *value : std::string(fallback);
  std::vector<fs::path> paths;
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = text.find(':', start);
    const std::string part = text.substr(start, colon == std::string::npos ? colon : colon - start);
    if (!part.empty() && part[0] == '/') paths.emplace_back(part);
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return paths;
}

fs::path home_or(const EnvLookup& env, const char* name, const fs::path& fallback) {
  auto value = env(name);
  if (value && !value->empty() && (*value)[0] == '/') return *value;
  return fallback;
}

std::string unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    const char next = value[++i];
    out += next == 's' ? ' ' : next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : next;
  }
  return out;
}

// The desktop entry of an id in the applications folders (the user's first); none when not installed.
std::optional<std::string> installed_entry(const XdgDirs& dirs, const std::string& id) {
  if (id.find('/') != std::string::npos || id == "." || id == ".." || !id.ends_with(".desktop"))
    return std::nullopt;
  std::vector<fs::path> folders{dirs.data_home / "applications"};
  for (const fs::path& dir : dirs.data_dirs) folders.push_back(dir / "applications");
  for (const fs::path& folder : folders) {
    if (auto text = read_system_file(folder / id, kMaxSettingsFile, LastLink::follow)) return text;
  }
  return std::nullopt;
}

}  // namespace

XdgDirs xdg_dirs(const EnvLookup& env) {
  XdgDirs dirs;
  const fs::path home = env("HOME").value_or("/");
  dirs.config_home = home_or(env, "XDG_CONFIG_HOME", home / ".config");
  dirs.config_dirs = paths_of(env("XDG_CONFIG_DIRS"), "/etc/xdg");
  dirs.data_home = home_or(env, "XDG_DATA_HOME", home / ".local" / "share");
  dirs.data_dirs = paths_of(env("XDG_DATA_DIRS"), "/usr/local/share:/usr/share");
  const std::string desktops = env("XDG_CURRENT_DESKTOP").value_or("");
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = desktops.find(':', start);
    const std::string part = desktops.substr(start, colon == std::string::npos ? colon : colon - start);
    if (!part.empty() && part.find('/') == std::string::npos) dirs.desktops.push_back(ascii_lower(part));
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return dirs;
}

std::vector<fs::path> mimeapps_list_paths(const XdgDirs& dirs) {
  std::vector<fs::path> paths;
  auto add_folder = [&](const fs::path& folder) {
    for (const std::string& desktop : dirs.desktops) paths.push_back(folder / (desktop + "-mimeapps.list"));
    paths.push_back(folder / "mimeapps.list");
  };
  add_folder(dirs.config_home);
  for (const fs::path& dir : dirs.config_dirs) add_folder(dir);
  add_folder(dirs.data_home / "applications");
  for (const fs::path& dir : dirs.data_dirs) add_folder(dir / "applications");
  return paths;
}

std::vector<std::string> default_applications(std::string_view mimeapps_list, std::string_view mime_type) {
  std::vector<std::string> ids;
  auto value = key_file_value(mimeapps_list, "Default Applications", mime_type);
  if (!value) return ids;
  std::size_t start = 0;
  for (;;) {
    const std::size_t semicolon = value->find(';', start);
    const std::string_view id =
        trim(value->substr(start, semicolon == std::string_view::npos ? semicolon : semicolon - start));
    if (!id.empty()) ids.emplace_back(id);
    if (semicolon == std::string_view::npos) break;
    start = semicolon + 1;
  }
  return ids;
}

std::optional<std::string> desktop_entry_name(std::string_view desktop_entry) {
  auto name = key_file_value(desktop_entry, "Desktop Entry", "Name");
  if (!name || name->empty()) return std::nullopt;
  return unescape(*name);
}

std::optional<std::string> default_browser(const XdgDirs& dirs, std::string_view scheme) {
  const std::string mime_type = "x-scheme-handler/" + std::string(scheme);
  for (const fs::path& list : mimeapps_list_paths(dirs)) {
    auto text = read_system_file(list, kMaxSettingsFile, LastLink::follow);
    if (!text) continue;
    for (const std::string& id : default_applications(*text, mime_type)) {
      if (auto entry = installed_entry(dirs, id)) return desktop_entry_name(*entry).value_or(id);
    }
  }
  return std::nullopt;
}

}  // namespace nolu
