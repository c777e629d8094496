#include "framework/plugins/instance_rules.h"

#include <cstdint>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace nolu::framework {

namespace {

// The name must stay short: a socket address holds about 107 bytes, and the
// identifier comes from the configuration.
std::string instance_base_name(std::string_view identifier) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : identifier) hash = (hash ^ c) * 1099511628211ull;
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("nolu-") + hex;
}

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The folder as the start of a path inside it: "/" stays "/", any other gets one "/".
std::string folder_prefix(const std::string& folder) {
  std::string prefix = without_trailing_slashes(folder);
  return prefix == "/" ? prefix : prefix + '/';
}

std::string octal_mode(unsigned mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", mode & 07777u);
  return text;
}

// A hand-over is an object holding a list: anything nested deeper is refused
// before the parser spends time on a megabyte of brackets.
bool nesting_at_most(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

}  // namespace

std::string instance_socket_name(std::string_view identifier) {
  return instance_base_name(identifier) + ".sock";
}

std::string instance_lock_name(std::string_view identifier) {
  return instance_base_name(identifier) + ".lock";
}

InstanceFolderChoice instance_folder_choice(const char* runtime_dir, const char* temp_dir,
                                            const std::string& cache_dir, uid_t uid) {
  if (runtime_dir && runtime_dir[0] == '/') return {runtime_dir, false};
  const std::string name = "nolu-instance-" + std::to_string(uid);
  std::string temp = folder_prefix(temp_dir && temp_dir[0] == '/' ? temp_dir : "/tmp");
  std::string cache = cache_dir.empty() || cache_dir[0] != '/' ? "" : folder_prefix(cache_dir);
  // The root folder as a cache is no folder of the user's own.
  return {temp + name, true, cache.empty() || cache == "/" ? "" : cache + name};
}

std::string user_cache_folder(const char* cache_home, const char* home) {
  if (cache_home && cache_home[0] == '/') return without_trailing_slashes(cache_home);
  if (!home || home[0] != '/') return "";
  return folder_prefix(home) + ".cache";
}

Status check_instance_folder(const std::string& path, const FolderFacts& facts, uid_t uid) {
  if (facts.is_link) return fail(path + " is a link");
  if (!facts.is_directory) return fail(path + " is not a folder");
  if (facts.owner != uid)
    return fail(path + " belongs to user " + std::to_string(facts.owner) + ", not to us");
  if (facts.mode & 077u) return fail(path + " is open to other users (mode " + octal_mode(facts.mode) + ")");
  return ok_status();
}

std::string encode_hand_over(const HandOver& hand_over) {
  nlohmann::json message = {{"args", hand_over.args}, {"cwd", hand_over.cwd}};
  return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<HandOver> parse_hand_over(std::string_view line) {
  if (!nesting_at_most(line, 2)) return std::nullopt;
  auto message = nlohmann::json::parse(line, nullptr, false);
  if (!message.is_object() || message.size() != 2) return std::nullopt;
  auto args = message.find("args");
  auto cwd = message.find("cwd");
  if (args == message.end() || !args->is_array() || cwd == message.end() || !cwd->is_string())
    return std::nullopt;
  HandOver hand_over;
  for (const auto& arg : *args) {
    if (!arg.is_string()) return std::nullopt;
    hand_over.args.push_back(arg.get<std::string>());
  }
  hand_over.cwd = cwd->get<std::string>();
  return hand_over;
}

HandOverLineReader::State HandOverLineReader::feed(std::string_view bytes) {
  if (state_ != State::incomplete) return state_;
  auto end = bytes.find('\n');
  std::size_t take = end == std::string_view::npos ? bytes.size() : end;
  // The limit counts the line with its "\n".
  if (buffer_.size() + take + 1 > limit_) {
    buffer_.clear();
    buffer_.shrink_to_fit();
    return state_ = State::too_long;
  }
  buffer_.append(bytes.substr(0, take));
  if (end != std::string_view::npos) state_ = State::complete;
  return state_;
}

}  // namespace nolu::framework
