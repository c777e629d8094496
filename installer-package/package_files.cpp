#include "package_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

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

bool is_temp_name(std::string_view name) {
  if (name.size() != kTempPrefix.size() + 6 + kTempSuffix.size() || !name.starts_with(kTempPrefix) ||
      !name.ends_with(kTempSuffix))
    return false;
  for (char c : name.substr(kTempPrefix.size(), 6))
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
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

void sweep_temp_files(int folder_fd, uid_t uid) {
  const int listing_fd = ::fcntl(folder_fd, F_DUPFD_CLOEXEC, 0);
  if (listing_fd < 0) return;
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return;
  }
  ::rewinddir(listing);  // the copy shares its position with the caller's descriptor
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing))
    if (is_temp_name(entry->d_name)) names.emplace_back(entry->d_name);
  ::closedir(listing);
  for (const std::string& name : names) {
    struct stat info {};
    if (::fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == uid)
      (void)::unlinkat(folder_fd, name.c_str(), 0);
  }
}

bool replaceable_by(int folder_fd, const std::string& name, uid_t uid) {
  struct stat info {};
  if (::fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  return info.st_uid == uid;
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
