#include "lib/storage/registry_store.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/storage/atomic_file.h"
#include "lib/storage/local_file_read.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;

// Far above anything the programs store; a larger file is not read whole.
constexpr std::size_t kMaxHiveFileSize = 8 * 1024 * 1024;

std::string system_text(int error) { return std::generic_category().message(error); }

// A change of the largest hive takes well under a second.
constexpr std::chrono::seconds kLockWait{5};
constexpr std::chrono::milliseconds kLockPause{20};

enum class LockKind { shared, exclusive };

// An flock on a lock file beside the hive: the hive file itself is replaced by
// every write, so a lock on it would not hold across the rename.
class HiveLock {
 public:
  ~HiveLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  Status take(const fs::path& folder, RegistryHive hive, LockKind kind) {
    const fs::path path = folder / ("." + std::string(registry_hive_name(hive)) + ".lock");
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0) return fail("cannot open " + path.string() + ": " + system_text(errno));
    // A program that holds the hive far longer than a change takes is stuck:
    // its caller (a window's thread, say) gets an error rather than its wait.
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
      if (::flock(fd_, (kind == LockKind::shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0) return ok_status();
      const int code = errno;
      if (code != EWOULDBLOCK && code != EINTR)
        return fail("cannot lock " + path.string() + ": " + system_text(code));
      if (std::chrono::steady_clock::now() >= deadline)
        return fail("cannot lock " + path.string() + ": another program has held it for " +
                    std::to_string(kLockWait.count()) + " s");
      std::this_thread::sleep_for(kLockPause);
    }
  }

 private:
  int fd_ = -1;
};

fs::path hive_file(const fs::path& folder, RegistryHive hive) {
  return folder / (std::string(registry_hive_name(hive)) + ".json");
}

Status ensure_folder(const fs::path& folder) {
  std::error_code error;
  fs::create_directories(folder.parent_path(), error);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return fail("cannot create " + folder.string() + ": " + system_text(errno));
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return fail(folder.string() + " is not a folder");
  return ok_status();
}

// `damaged` says whether an error came from a file read whole that is not a hive of this store.
Result<RegistryDocument> load_hive(const fs::path& folder, RegistryHive hive, bool* damaged = nullptr) {
  const fs::path path = hive_file(folder, hive);
  LocalFileRead read = read_local_file(path, kMaxHiveFileSize);
  switch (read.state) {
    case LocalFileState::missing:
      return RegistryDocument{};
    case LocalFileState::refused:
      return fail("the registry file " + path.string() + " is not a plain file of a readable size");
    case LocalFileState::failed:
      return fail("cannot read " + path.string() + ": " + read.error);
    case LocalFileState::read:
      break;
  }
  auto document = parse_registry_document(read.content);
  if (!document) {
    if (damaged) *damaged = true;
    return fail("the registry file " + path.string() + " is damaged: " + document.error());
  }
  return document;
}

// "20250102T030405Z"
std::string utc_stamp(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm parts{};
  ::gmtime_r(&seconds, &parts);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts));
}

// Moves the file to a free name beside it, never over another file; its bytes stay as they are.
Result<fs::path> set_file_aside(const fs::path& path) {
  const std::string base = path.string() + ".damaged-" + utc_stamp(std::chrono::system_clock::now());
  for (int attempt = 1; attempt <= 100; ++attempt) {
    const fs::path aside = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    // A file system that cannot rename without replacing (NFS) still links without it.
    if (errno == EINVAL && ::link(path.c_str(), aside.c_str()) == 0) {
      if (::unlink(path.c_str()) == 0) return aside;
      return fail("cannot set " + path.string() + " aside: " + system_text(errno));
    }
    if (errno != EEXIST) return fail("cannot set " + path.string() + " aside: " + system_text(errno));
  }
  return fail("cannot set " + path.string() + " aside: every name is taken");
}

bool folder_exists(const fs::path& folder) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0;
}

// Reads the hive, lets `change` edit it and writes it back when it says so.
// Only a write creates the folder: removing from a registry never stored anything is a no-op.
// With `set_aside`, a damaged hive file is moved aside and the change starts from an empty hive.
Result<bool> change_hive(const fs::path& folder, RegistryHive hive,
                         const std::function<bool(RegistryDocument&)>& change, bool creates,
                         const std::function<void(const SetAsideHive&)>* set_aside = nullptr) {
  if (!creates && !folder_exists(folder)) return false;
  if (Status made = ensure_folder(folder); !made) return fail(made.error());
  HiveLock lock;
  if (Status locked = lock.take(folder, hive, LockKind::exclusive); !locked) return fail(locked.error());
  const fs::path path = hive_file(folder, hive);
  bool damaged = false;
  auto document = load_hive(folder, hive, &damaged);
  if (!document && damaged && set_aside) {
    auto aside = set_file_aside(path);
    if (!aside) return fail(document.error() + "; " + aside.error());
    (*set_aside)(SetAsideHive{path, aside.value()});
    document = RegistryDocument{};
  }
  if (!document) return fail(document.error());
  if (!change(document.value())) return false;
  fs::path temporary = path;
  temporary += ".tmp";
  Status written = write_file_atomically(path, temporary, write_registry_document(document.value()));
  if (!written) return fail("cannot write " + path.string() + ": " + written.error());
  return true;
}

Status write_value(const fs::path& folder, const RegistryKeyPath& key, std::string_view name,
                   const RegistryValue& value, const std::function<void(const SetAsideHive&)>* set_aside) {
  if (key.key.empty()) return fail("values are not stored at the root of a hive");
  auto changed = change_hive(
      folder, key.hive,
      [&](RegistryDocument& document) {
        set_registry_value(document, key.key, name, value);
        return true;
      },
      /*creates=*/true, set_aside);
  if (!changed) return fail(changed.error());
  return ok_status();
}

}  // namespace

fs::path registry_folder(const EnvLookup& env) {
  return fs::path(resolve_app_folders(env).roaming_app_data) / "nolu-registry";
}

Result<std::optional<RegistryValue>> read_registry_value(const fs::path& folder, const RegistryKeyPath& key,
                                                         std::string_view name) {
  using Answer = std::optional<RegistryValue>;
  if (!folder_exists(folder)) return Answer{};  // nothing was ever stored
  HiveLock lock;
  if (Status locked = lock.take(folder, key.hive, LockKind::shared); !locked) return fail(locked.error());
  auto document = load_hive(folder, key.hive);
  if (!document) return fail(document.error());
  const RegistryValue* value = find_registry_value(document.value(), key.key, name);
  return value ? Answer{*value} : Answer{};
}

Status write_registry_value(const fs::path& folder, const RegistryKeyPath& key, std::string_view name,
                            const RegistryValue& value) {
  return write_value(folder, key, name, value, nullptr);
}

Status write_registry_value_setting_aside_damaged(const fs::path& folder, const RegistryKeyPath& key,
                                                  std::string_view name, const RegistryValue& value,
                                                  const std::function<void(const SetAsideHive&)>& set_aside) {
  return write_value(folder, key, name, value, &set_aside);
}

Result<bool> delete_registry_value(const fs::path& folder, const RegistryKeyPath& key,
                                   std::string_view name) {
  return change_hive(
      folder, key.hive,
      [&](RegistryDocument& document) { return remove_registry_value(document, key.key, name); },
      /*creates=*/false);
}

Result<bool> delete_registry_key(const fs::path& folder, const RegistryKeyPath& key) {
  if (key.key.empty()) return fail("the root of a hive is never deleted");
  return change_hive(
      folder, key.hive, [&](RegistryDocument& document) { return remove_registry_key(document, key.key); },
      /*creates=*/false);
}

}  // namespace nolu
