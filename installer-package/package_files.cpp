#include "package_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace nolu::package {

namespace {

std::string error_text(const std::string& what) { return what + ": " + std::strerror(errno); }

std::string random_temp_name() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 generator{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, sizeof kLetters - 2);
  std::string name(kTempPrefix);
  for (int i = 0; i < 6; ++i) name += kLetters[pick(generator)];
  return name + std::string(kTempSuffix);
}

// Creates an empty temporary file exclusively; answers its name and descriptor.
Result<std::pair<std::string, int>> create_temp(int folder_fd, mode_t mode) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = random_temp_name();
    const int fd =
        ::openat(folder_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return std::pair{std::move(name), fd};
    if (errno != EEXIST) return fail(error_text("cannot create a temporary file"));
  }
  return fail("cannot create a temporary file: every name taken");
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(error_text("cannot write"));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return ok_status();
}

}  // namespace

FolderFd::~FolderFd() {
  if (fd >= 0) ::close(fd);
}

Result<std::string> write_temp_file(int folder_fd, std::string_view bytes, mode_t mode) {
  auto temp = create_temp(folder_fd, mode);
  if (!temp) return fail(temp.error());
  auto [name, fd] = std::move(temp).value();
  Status written = write_all(fd, bytes);
  if (written && ::fchmod(fd, mode) != 0) written = fail(error_text("cannot set the mode"));
  if (written && ::fsync(fd) != 0) written = fail(error_text("cannot sync"));
  if (::close(fd) != 0 && written) written = fail(error_text("cannot close"));
  if (!written) {
    (void)::unlinkat(folder_fd, name.c_str(), 0);
    return fail(written.error());
  }
  return name;
}

Status replace_file(int folder_fd, const std::string& name, std::string_view bytes, mode_t mode) {
  auto temp = write_temp_file(folder_fd, bytes, mode);
  if (!temp) return fail(temp.error());
  if (::renameat(folder_fd, temp.value().c_str(), folder_fd, name.c_str()) != 0) {
    Status failed = fail(error_text("cannot rename into " + name));
    (void)::unlinkat(folder_fd, temp.value().c_str(), 0);
    return failed;
  }
  return ok_status();
}

Status put_main_program(int folder_fd, const std::string& name, std::string_view bytes) {
  auto fresh = write_temp_file(folder_fd, bytes, 0755);
  if (!fresh) return fail(fresh.error());
  const auto give_up = [&](Status failed) {
    (void)::unlinkat(folder_fd, fresh.value().c_str(), 0);
    return failed;
  };
  std::string aside;
  struct stat info {};
  if (::fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
    auto placeholder = create_temp(folder_fd, 0600);
    if (!placeholder) return give_up(fail(placeholder.error()));
    ::close(placeholder.value().second);
    aside = placeholder.value().first;
    if (::renameat(folder_fd, name.c_str(), folder_fd, aside.c_str()) != 0) {
      Status failed = fail(error_text("cannot move the old program aside"));
      (void)::unlinkat(folder_fd, aside.c_str(), 0);
      return give_up(failed);
    }
  }
  if (::renameat(folder_fd, fresh.value().c_str(), folder_fd, name.c_str()) != 0) {
    Status failed = fail(error_text("cannot rename the new program into place"));
    if (!aside.empty()) (void)::renameat(folder_fd, aside.c_str(), folder_fd, name.c_str());
    return give_up(failed);
  }
  if (!aside.empty()) (void)::unlinkat(folder_fd, aside.c_str(), 0);
  return ok_status();
}

void write_progress_line(const std::string& path, std::string_view line) {
  if (path.empty()) return;
  const std::filesystem::path file(path);
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  FolderFd folder_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder_fd.fd < 0) return;
  (void)replace_file(folder_fd.fd, file.filename().string(), std::string(line) + "\r\n", 0600);
}

}  // namespace nolu::package
