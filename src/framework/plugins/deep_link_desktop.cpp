#include "framework/plugins/deep_link_desktop.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/text.h"
#include "framework/plugins/plugin_rules.h"

namespace nolu::framework {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDefaultGroup = "[Default Applications]";

std::string trim(const std::string& text) {
  auto begin = text.find_first_not_of(" \t\r");
  if (begin == std::string::npos) return "";
  auto end = text.find_last_not_of(" \t\r");
  return text.substr(begin, end - begin + 1);
}

bool is_scheme(const std::string& scheme) {
  if (scheme.empty() || !std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
  return std::all_of(scheme.begin(), scheme.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

Error errno_error(const std::string& what, int error) {
  return fail(what + ": " + std::generic_category().message(error));
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream stream(text);
  while (std::getline(stream, line)) lines.push_back(line);
  return lines;
}

bool is_group_header(const std::string& line) {
  std::string trimmed = trim(line);
  return trimmed.size() >= 2 && trimmed.front() == '[' && trimmed.back() == ']';
}

/// The key of a "key=value" line, lower-cased; "" for comments, blanks and headers.
std::string line_key(const std::string& line) {
  std::string trimmed = trim(line);
  if (trimmed.empty() || trimmed[0] == '#' || is_group_header(trimmed)) return "";
  auto equals = trimmed.find('=');
  if (equals == std::string::npos) return "";
  return ascii_lower(trim(trimmed.substr(0, equals)));
}

void sync_folder(const fs::path& folder) {
  if (int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

std::vector<std::string> desktop_handler_schemes(const std::vector<std::string>& schemes) {
  std::vector<std::string> usable;
  for (const auto& scheme : schemes) {
    std::string name = ascii_lower(scheme);
    if (is_scheme(name) && std::find(usable.begin(), usable.end(), name) == usable.end())
      usable.push_back(name);
  }
  return usable;
}

std::vector<std::string> scheme_handler_mime_types(const std::vector<std::string>& schemes) {
  std::vector<std::string> types;
  for (const auto& scheme : desktop_handler_schemes(schemes)) types.push_back("x-scheme-handler/" + scheme);
  return types;
}

std::string deep_link_desktop_file_id(const std::string& identifier) {
  return identifier + "-url-handler.desktop";
}

std::string deep_link_desktop_entry(const std::string& name, const std::string& executable,
                                    const std::vector<std::string>& mime_types) {
  std::string clean_name = name;
  std::replace(clean_name.begin(), clean_name.end(), '\n', ' ');
  std::replace(clean_name.begin(), clean_name.end(), '\r', ' ');
  std::string types;
  for (const auto& type : mime_types) types += type + ";";
  return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + clean_name +
         "\nExec=" + desktop_exec_quote(executable) +
         " %u\nTerminal=false\nNoDisplay=true\nMimeType=" + types + "\n";
}

std::string set_mimeapps_defaults(const std::string& text, const std::vector<std::string>& mime_types,
                                  const std::string& desktop_id) {
  std::vector<std::string> lines = split_lines(text);
  auto group = std::find_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return trim(line) == kDefaultGroup; });
  if (group == lines.end()) {
    while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
    if (!lines.empty()) lines.emplace_back("");
    lines.emplace_back(kDefaultGroup);
    group = lines.end() - 1;
  }
  std::size_t start = static_cast<std::size_t>(group - lines.begin()) + 1;
  std::size_t end = start;
  while (end < lines.size() && !is_group_header(lines[end])) ++end;

  std::vector<std::string> body(lines.begin() + static_cast<std::ptrdiff_t>(start),
                                lines.begin() + static_cast<std::ptrdiff_t>(end));
  for (const auto& type : mime_types) {
    std::string wanted = type + "=" + desktop_id + ";";
    bool placed = false;
    std::vector<std::string> kept;
    for (const auto& line : body) {
      if (line_key(line) != ascii_lower(type)) {
        kept.push_back(line);
      } else if (!placed) {
        kept.push_back(wanted);
        placed = true;
      }
    }
    if (!placed) {
      // After the group's last entry, before the blank lines that separate it from the next group.
      auto tail = kept.end();
      while (tail != kept.begin() && trim(*(tail - 1)).empty()) --tail;
      kept.insert(tail, wanted);
    }
    body = std::move(kept);
  }

  std::vector<std::string> result(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(start));
  result.insert(result.end(), body.begin(), body.end());
  result.insert(result.end(), lines.begin() + static_cast<std::ptrdiff_t>(end), lines.end());
  std::string out;
  for (const auto& line : result) out += line + "\n";
  return out;
}

Result<std::optional<std::string>> read_regular_file(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return std::optional<std::string>();
    return errno_error("cannot read " + path, errno);
  }
  if (S_ISLNK(info.st_mode)) return fail(path + " is a link");
  if (!S_ISREG(info.st_mode)) return fail(path + " is not a regular file");
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return errno_error("cannot read " + path, errno);
  std::string content;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      int error = errno;
      ::close(fd);
      return errno_error("cannot read " + path, error);
    }
    if (n == 0) break;
    content.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return std::optional<std::string>(std::move(content));
}

Result<bool> write_file_if_changed(const std::string& path, const std::string& text) {
  auto current = read_regular_file(path);
  if (current.ok() && current.value() && *current.value() == text) return false;

  fs::path target(path);
  std::error_code error;
  fs::create_directories(target.parent_path(), error);
  if (error) return fail("cannot create " + target.parent_path().string() + ": " + error.message());

  std::string temp = path + ".tmp";
  // A stale temporary (or a link planted there) is removed, never written through.
  if (::unlink(temp.c_str()) != 0 && errno != ENOENT) return errno_error("cannot replace " + temp, errno);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return errno_error("cannot write " + temp, errno);
  int failure = 0;
  std::size_t written = 0;
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure != 0) {
    ::unlink(temp.c_str());
    return errno_error("cannot write " + temp, failure);
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    int rename_error = errno;
    ::unlink(temp.c_str());
    return errno_error("cannot replace " + path, rename_error);
  }
  sync_folder(target.parent_path());
  return true;
}

Status register_deep_link_desktop_files(const DeepLinkDesktopSetup& setup, const MimeDefaultTool& tool) {
  std::vector<std::string> mime_types = scheme_handler_mime_types(setup.schemes);
  if (mime_types.empty()) return ok_status();
  if (setup.data_home.empty() || setup.config_home.empty())
    return fail("no data or config folder to register in");

  const std::string desktop_id = deep_link_desktop_file_id(setup.identifier);
  const std::string entry_path = (fs::path(setup.data_home) / "applications" / desktop_id).string();
  auto entry =
      write_file_if_changed(entry_path, deep_link_desktop_entry(setup.name, setup.executable, mime_types));
  if (!entry) return fail(entry.error());

  bool tool_missing = false;
  for (const auto& type : mime_types) {
    std::optional<Status> set = tool ? tool(type, desktop_id) : std::nullopt;
    if (!set) {
      tool_missing = true;
      break;
    }
    if (!*set) return fail("cannot make " + desktop_id + " the handler of " + type + ": " + set->error());
  }
  if (!tool_missing) return ok_status();

  const std::string list_path = (fs::path(setup.config_home) / "mimeapps.list").string();
  auto current = read_regular_file(list_path);
  // A linked list belongs to whoever manages the link (dotfiles); it is left as it is.
  if (!current) return fail(current.error() + "; the scheme default was not set");
  auto written = write_file_if_changed(
      list_path, set_mimeapps_defaults(current.value().value_or(""), mime_types, desktop_id));
  if (!written) return fail(written.error());
  return ok_status();
}

}  // namespace nolu::framework
