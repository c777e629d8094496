#include "framework/plugins/plugin_rules.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

#include "base/text.h"
#include "framework/page_origin.h"

namespace nolu::framework {

namespace fs = std::filesystem;

std::vector<std::string> deep_link_schemes(const nlohmann::json& plugins) {
  std::vector<std::string> schemes;
  if (!plugins.is_object()) return schemes;
  auto link = plugins.find("deep-link");
  if (link == plugins.end() || !link->is_object()) return schemes;
  auto desktop = link->find("desktop");
  if (desktop == link->end() || !desktop->is_object()) return schemes;
  auto list = desktop->find("schemes");
  if (list == desktop->end() || !list->is_array()) return schemes;
  for (const auto& scheme : *list)
    if (scheme.is_string() && !scheme.get<std::string>().empty())
      schemes.push_back(scheme.get<std::string>());
  return schemes;
}

std::vector<std::string> deep_link_urls(const std::vector<std::string>& args,
                                        const std::vector<std::string>& schemes) {
  std::vector<std::string> urls;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    auto colon = arg.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == arg.size()) continue;
    const std::string scheme = ascii_lower(std::string_view(arg).substr(0, colon));
    if (std::find(schemes.begin(), schemes.end(), scheme) != schemes.end()) urls.push_back(arg);
  }
  return urls;
}

std::string desktop_exec_quote(std::string_view arg) {
  // Quoting of the Exec key, then the escaping every string value of a desktop entry gets.
  std::string quoted = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    if (c == '\\')
      value += "\\\\";
    else if (c == '%')
      value += "%%";
    else if (c == '\n')
      value += "\\n";
    else
      value += c;
  }
  return value;
}

std::string autostart_desktop_entry(const std::string& name, const std::string& executable,
                                    const std::vector<std::string>& args) {
  std::string exec = desktop_exec_quote(executable);
  for (const auto& arg : args) exec += " " + desktop_exec_quote(arg);
  std::string clean_name = name;
  std::replace(clean_name.begin(), clean_name.end(), '\n', ' ');
  return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + clean_name + "\nExec=" + exec +
         "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

std::string autostart_entry_path(const std::string& config_home, const std::string& identifier) {
  return (fs::path(config_home) / "autostart" / (identifier + ".desktop")).string();
}

Status write_autostart_entry(const std::string& path, const std::string& text) {
  std::error_code error;
  fs::path target(path);
  fs::create_directories(target.parent_path(), error);
  if (error) return fail("cannot create " + target.parent_path().string() + ": " + error.message());
  std::string temp = path + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return fail("cannot write " + temp);
  bool written =
      ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return fail("cannot write " + path);
  }
  if (int dir = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return ok_status();
}

Status remove_autostart_entry(const std::string& path) {
  std::error_code error;
  fs::remove(path, error);
  if (error) return fail("cannot remove " + path + ": " + error.message());
  return ok_status();
}

bool autostart_entry_enabled(const std::string& path) {
  std::ifstream file(path);
  if (!file) return false;
  std::string line;
  while (std::getline(file, line)) {
    if (line == "Hidden=true" || line == "X-GNOME-Autostart-enabled=false") return false;
  }
  return true;
}

bool scope_glob_match(std::string_view pattern, std::string_view text) {
  // Two pointers with one resume point per kind of star, so no split is tried
  // twice: a "*" stretches one character at a time up to the next "/"; when it
  // cannot stretch further the last "**" before it takes one more character.
  constexpr auto none = std::string_view::npos;
  std::size_t p = 0, t = 0;
  std::size_t star_p = none, star_t = 0;  // just after the last "*", and where its text starts
  std::size_t any_p = none, any_t = 0;    // the same for the last "**"
  while (t < text.size()) {
    if (p < pattern.size()) {
      if (pattern.substr(p, 2) == "**") {
        any_p = p += 2;
        any_t = t;
        star_p = none;
        continue;
      }
      if (pattern[p] == '*') {
        star_p = ++p;
        star_t = t;
        continue;
      }
      if (pattern[p] == '?' ? text[t] != '/' : pattern[p] == text[t]) {
        ++p;
        ++t;
        continue;
      }
    }
    if (star_p != none && text[star_t] != '/') {
      p = star_p;
      t = ++star_t;
    } else if (any_p != none) {
      star_p = none;
      p = any_p;
      t = ++any_t;
    } else {
      return false;
    }
  }
  // The text is used up: stars match nothing, and "dir/**" matches "dir" itself.
  while (p < pattern.size()) {
    if (pattern[p] == '*')
      ++p;
    else if (pattern.substr(p, 3) == "/**")
      p += 3;
    else
      return false;
  }
  return true;
}

std::string expand_scope_variables(const std::string& pattern,
                                   const std::map<std::string, std::string>& variables) {
  for (const auto& [name, value] : variables) {
    if (pattern.rfind(name, 0) != 0) continue;
    std::string rest = pattern.substr(name.size());
    if (!rest.empty() && rest[0] != '/') continue;  // $APPLOGX is not $APPLOG
    return value + rest;
  }
  return pattern;
}

namespace {
// In URL patterns "*" crosses "/": "https://*" covers every https address.
bool url_glob_match(const std::string& pattern, const std::string& url) {
  std::string widened;
  for (char c : pattern) widened += c == '*' ? std::string("**") : std::string(1, c);
  return scope_glob_match(widened, url);
}
}  // namespace

Status check_opener_url(const std::string& url, const std::vector<const GlobalScope*>& scopes) {
  if (!is_external_browser_url(url)) return fail("the opener only opens http, https and mailto addresses");
  bool allowed = scopes.empty();
  for (const auto* scope : scopes) {
    for (const auto& deny : scope->deny)
      if (url_glob_match(deny, url)) return fail("url " + url + " is not allowed by the opener scope");
    for (const auto& allow : scope->allow)
      if (url_glob_match(allow, url)) allowed = true;
  }
  if (!allowed) return fail("url " + url + " is not allowed by the opener scope");
  return ok_status();
}

Status check_scoped_path(const std::string& path, const std::vector<const PermissionScope*>& scopes,
                         const std::map<std::string, std::string>& variables) {
  if (scopes.empty()) return ok_status();
  bool allowed = false;
  for (const auto* scope : scopes) {
    for (const auto& deny : scope->deny)
      if (scope_glob_match(expand_scope_variables(deny, variables), path))
        return fail("path " + path + " is not allowed by the scope");
    for (const auto& allow : scope->allow)
      if (scope_glob_match(expand_scope_variables(allow, variables), path)) allowed = true;
  }
  if (!allowed) return fail("path " + path + " is not allowed by the scope");
  return ok_status();
}

}  // namespace nolu::framework
