#pragma once

// Pure rules of the single-instance name (no system calls): where the socket
// and lock live, what a hand-over line looks like, and how one is read.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

#include "base/result.h"

namespace nolu::framework {

/// A hand-over line is capped so that a local client cannot grow our memory.
inline constexpr std::size_t kMaxHandOverLine = 1 << 20;
/// What the running instance answers once it has taken a start over.
inline constexpr std::string_view kHandOverAck = "ok\n";

/// The socket and lock names inside the instance folder: short whatever the identifier.
std::string instance_socket_name(std::string_view identifier);
std::string instance_lock_name(std::string_view identifier);

/// The per-user folder of the socket and lock: `XDG_RUNTIME_DIR` when set (it
/// already exists), else "nolu-instance-<uid>" under the temporary folder,
/// which is created when missing. Any user may take that name there first, so
/// the same name in the user's own cache folder (`cache_dir`, when absolute)
/// is the fallback.
struct InstanceFolderChoice {
  std::string path;
  bool create = false;
  /// Created when missing and used when `path` cannot be; empty for none.
  std::string fallback{};
};
InstanceFolderChoice instance_folder_choice(const char* runtime_dir, const char* temp_dir,
                                            const std::string& cache_dir, uid_t uid);

/// The user's cache folder: `XDG_CACHE_HOME` when absolute, else ".cache" in
/// the home folder; empty when neither is known.
std::string user_cache_folder(const char* cache_home, const char* home);

/// What the system says about the folder, read without following a link.
struct FolderFacts {
  bool is_link = false;
  bool is_directory = false;
  uid_t owner = 0;
  unsigned mode = 0;  // permission bits
};
/// The folder is ours, a real folder, and closed to every other user.
Status check_instance_folder(const std::string& path, const FolderFacts& facts, uid_t uid);

/// A second start's arguments (program path first) and working folder.
struct HandOver {
  std::vector<std::string> args;
  std::string cwd;
  bool operator==(const HandOver&) const = default;
};
/// One JSON line ending in "\n"; bytes that are not UTF-8 are replaced.
std::string encode_hand_over(const HandOver& hand_over);
/// The line without its "\n"; none unless it is {"args": [texts], "cwd": text}.
std::optional<HandOver> parse_hand_over(std::string_view line);

/// Collects the first line of a connection, up to a limit.
class HandOverLineReader {
 public:
  enum class State { incomplete, complete, too_long };
  explicit HandOverLineReader(std::size_t limit = kMaxHandOverLine) : limit_(limit) {}
  /// Adds received bytes; bytes after the first "\n" are ignored.
  State feed(std::string_view bytes);
  State state() const { return state_; }
  /// The complete line without its "\n".
  const std::string& line() const { return buffer_; }

 private:
  std::size_t limit_;
  std::string buffer_;
  State state_ = State::incomplete;
};

}  // namespace nolu::framework
