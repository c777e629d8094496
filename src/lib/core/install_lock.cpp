#include "lib/core/install_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "framework/plugins/instance_rules.h"

namespace nolu {

namespace {

namespace fs = std::filesystem;

// A folder (not a link) of this user that nobody else may enter.
bool is_private_folder(const fs::path& folder, uid_t uid) {
  struct stat info {};
  return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == uid &&
         (info.st_mode & 077) == 0;
}

std::optional<fs::path> absolute_variable(const EnvLookup& env, const std::string& name) {
  auto value = env(name);
  if (!value || value->empty() || !fs::path(*value).is_absolute()) return std::nullopt;
  return fs::path(*value);
}

}  // namespace

std::optional<fs::path> install_lock_folder(const EnvLookup& env, uid_t uid) {
  if (auto runtime = absolute_variable(env, "XDG_RUNTIME_DIR"); runtime && is_private_folder(*runtime, uid))
    return runtime;
  const auto cache_home = env("XDG_CACHE_HOME");
  const auto home = env("HOME");
  const fs::path cache = framework::user_cache_folder(cache_home ? cache_home->c_str() : nullptr,
                                                      home ? home->c_str() : nullptr);
  if (cache.empty()) return std::nullopt;
  std::error_code ignored;
  fs::create_directories(cache, ignored);
  const fs::path folder = cache / "NoluMoxleInstaller";
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  if (!is_private_folder(folder, uid)) return std::nullopt;
  return folder;
}

int take_install_lock(const fs::path& folder) {
  const fs::path path = folder / "NoluMoxleSetup.lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace nolu
