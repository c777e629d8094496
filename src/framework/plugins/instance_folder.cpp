#include "framework/plugins/instance_folder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolu::framework {

namespace {

std::string system_error(int error) { return std::strerror(error); }

FolderFacts facts_of(const struct stat& info) {
  return {S_ISLNK(info.st_mode), S_ISDIR(info.st_mode), info.st_uid,
          static_cast<unsigned>(info.st_mode & 07777)};
}

Result<UniqueFd> open_private_folder(const std::string& path, bool create, uid_t uid) {
  bool created = false;
  if (create) {
    created = ::mkdir(path.c_str(), 0700) == 0;
    if (!created && errno != EEXIST) return fail("cannot create " + path + ": " + system_error(errno));
  }
  UniqueFd folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder) {
    int error = errno;
    struct stat info {};
    // O_NOFOLLOW answers a link with ELOOP and O_DIRECTORY a file with ENOTDIR: say which.
    if (::lstat(path.c_str(), &info) == 0) {
      if (Status checked = check_instance_folder(path, facts_of(info), uid); !checked)
        return fail(checked.error());
    }
    return fail("cannot open " + path + ": " + system_error(error));
  }
  if (created) (void)::fchmod(folder.get(), 0700);  // whatever the umask took away
  struct stat info {};
  if (::fstat(folder.get(), &info) != 0) return fail("cannot read " + path + ": " + system_error(errno));
  if (Status checked = check_instance_folder(path, facts_of(info), uid); !checked)
    return fail(checked.error());
  return folder;
}

}  // namespace

Result<UniqueFd> open_instance_folder(const InstanceFolderChoice& choice, uid_t uid) {
  auto folder = open_private_folder(choice.path, choice.create, uid);
  if (folder || choice.fallback.empty()) return folder;
  // A new account may have no cache folder yet; one made here is the user's alone.
  const std::string cache = std::filesystem::path(choice.fallback).parent_path().string();
  if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(folder.error() + "; cannot create " + cache + ": " + system_error(errno));
  auto fallback = open_private_folder(choice.fallback, true, uid);
  if (!fallback) return fail(folder.error() + "; " + fallback.error());
  return fallback;
}

Result<UniqueFd> open_instance_lock(int folder_fd, const std::string& name) {
  UniqueFd lock(::openat(folder_fd, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!lock) return fail("cannot open the lock " + name + ": " + system_error(errno));
  struct stat info {};
  if (::fstat(lock.get(), &info) != 0 || !S_ISREG(info.st_mode))
    return fail("the lock " + name + " is not a plain file");
  return lock;
}

bool try_instance_lock(int lock_fd) {
  int result;
  do {
    result = ::flock(lock_fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

Result<sockaddr_un> instance_socket_address(int folder_fd, const std::string& name) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::string path = "/proc/self/fd/" + std::to_string(folder_fd) + "/" + name;
  if (path.size() >= sizeof address.sun_path) return fail("the socket name " + name + " is too long");
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

Result<uid_t> socket_peer_uid(int socket_fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (::getsockopt(socket_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
    return fail("cannot read the peer: " + system_error(errno));
  return credentials.uid;
}

}  // namespace nolu::framework
