#pragma once

// Test helpers of the single-instance name: a private folder and raw clients
// that misbehave on purpose.

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/plugins/instance_folder.h"

namespace nolu::framework::testing {

/// A fresh 0700 folder under the temporary folder, removed afterwards. `depth`
/// nests it so deep that its path no longer fits a socket address.
struct TempInstanceFolder {
  explicit TempInstanceFolder(int depth = 0) {
    root = std::filesystem::temp_directory_path() /
           ("nolu-instance-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::remove_all(root);
    std::filesystem::create_directory(root);
    path = root;
    for (int i = 0; i < depth; ++i) path /= std::string(40, 'd');
    std::filesystem::create_directories(path);
    for (auto p = path; p != root.parent_path(); p = p.parent_path()) ::chmod(p.c_str(), 0700);
    fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }
  ~TempInstanceFolder() { std::filesystem::remove_all(root); }
  InstanceFolderChoice choice() const { return {path.string(), false}; }

  static int& counter() {
    static int value = 0;
    return value;
  }

  std::filesystem::path root;
  std::filesystem::path path;
  UniqueFd fd;
};

/// A connected client socket to the name in the folder, or an empty fd.
inline UniqueFd connect_raw(int folder_fd, const std::string& name, bool blocking = true) {
  auto address = instance_socket_address(folder_fd, name);
  if (!address) return {};
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (blocking ? 0 : SOCK_NONBLOCK), 0));
  const sockaddr_un& where = address.value();
  if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) return {};
  return fd;
}

/// A listening socket bound at the name, which never accepts (a planted or busy server).
inline UniqueFd listen_raw(int folder_fd, const std::string& name) {
  auto address = instance_socket_address(folder_fd, name);
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  const sockaddr_un& where = address.value();
  ::unlinkat(folder_fd, name.c_str(), 0);
  if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
      ::listen(fd.get(), 8) != 0)
    return {};
  return fd;
}

/// Everything the peer sends until it closes, or what came before the time ran out.
inline std::string read_until_closed(int fd, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  std::string got;
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return got + "<timeout>";
    pollfd polled{fd, POLLIN, 0};
    if (::poll(&polled, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return got;
    got.append(buffer, static_cast<std::size_t>(n));
  }
}

/// Waits until the condition holds, at most `limit`.
template <typename F>
bool eventually(F condition, std::chrono::milliseconds limit = std::chrono::seconds(5)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

inline bool exists_at(int folder_fd, const std::string& name, struct stat* info = nullptr) {
  struct stat local {};
  return ::fstatat(folder_fd, name.c_str(), info ? info : &local, AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace nolu::framework::testing
