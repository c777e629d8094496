#include "system_tools/scheme_registration.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <sstream>

#include "base/text.h"
#include "lib/storage/registry_document.h"
#include "system_tools/tool_arguments.h"

namespace nolu {

namespace fs = std::filesystem;

namespace {

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool is_plain_file(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void remove_entry(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(path.c_str());
}

}  // namespace

std::vector<std::string> scheme_handler_desktop_ids() {
  return {"com.fendral.nolumoxle.global-url-handler.desktop", "com.fendral.nolumoxle.cn-url-handler.desktop"};
}

std::optional<std::string> deleted_scheme_key(const std::vector<std::string>& args) {
  if (args.size() != 3 || !switch_is(args[0], "delete") || !switch_is(args[2], "/f")) return std::nullopt;
  auto key = parse_registry_key_path(args[1]);
  const std::string prefix = "software\\classes\\";
  if (!key || key->hive != RegistryHive::current_user) return std::nullopt;
  const std::string path = ascii_lower(key->key);
  if (!path.starts_with(prefix)) return std::nullopt;
  const std::string scheme = path.substr(prefix.size());
  if (scheme.empty() || scheme.find('\\') != std::string::npos) return std::nullopt;
  return scheme;
}

std::string drop_scheme_handlers(const std::string& text, const std::string& scheme,
                                 const std::vector<std::string>& desktop_ids) {
  const std::string wanted = "x-scheme-handler/" + ascii_lower(scheme);
  std::string out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto equals = line.find('=');
    if (equals == std::string::npos || ascii_lower(trim(line.substr(0, equals))) != wanted) {
      out += line + "\n";
      continue;
    }
    std::string kept;
    std::istringstream handlers(line.substr(equals + 1));
    for (std::string handler; std::getline(handlers, handler, ';');) {
      handler = trim(handler);
      if (handler.empty() || std::find(desktop_ids.begin(), desktop_ids.end(), handler) != desktop_ids.end())
        continue;
      kept += handler + ";";
    }
    if (!kept.empty()) out += line.substr(0, equals + 1) + kept + "\n";
  }
  if (!text.empty() && text.back() != '\n' && !out.empty()) out.pop_back();
  return out;
}

void remove_scheme_registration(const std::string& scheme, const fs::path& data_home,
                                const fs::path& config_home) {
  const std::vector<std::string> ids = scheme_handler_desktop_ids();
  if (!data_home.empty())
    for (const std::string& id : ids) remove_entry(data_home / "applications" / id);
  if (config_home.empty()) return;
  const fs::path list = config_home / "mimeapps.list";
  // A linked list belongs to whoever manages the link (dotfiles); it is left as it is.
  if (!is_plain_file(list)) return;
  std::ifstream in(list, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string changed = drop_scheme_handlers(text, scheme, ids);
  if (changed == text) return;
  const fs::path temp = list.string() + ".tmp";
  ::unlink(temp.c_str());
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << changed;
    if (!out.flush()) {
      ::unlink(temp.c_str());
      return;
    }
  }
  if (::rename(temp.c_str(), list.c_str()) != 0) ::unlink(temp.c_str());
}

}  // namespace nolu
