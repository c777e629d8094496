#include "package_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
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

bool is_own_regular_file(int folder_fd, const std::string& name, uid_t uid) {
  struct stat info {};
  return ::fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
         info.st_uid == uid;
}

// The user's own regular file of the folder, whole, when it is small.
std::optional<std::string> read_own_small_file(int folder_fd, const std::string& name, uid_t uid) {
  constexpr off_t kLimit = 65'536;
  const int fd = ::openat(folder_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  std::optional<std::string> text;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == uid && info.st_size <= kLimit) {
    text.emplace();
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0 && text->size() <= kLimit) text->append(buffer, got);
    if (got < 0) text.reset();
  }
  ::close(fd);
  return text;
}

// Renames into place what the record of a committed set still lists, then drops the record.
void finish_recorded_set(int folder_fd, uid_t uid) {
  const std::string record(kSetRecordName);
  const auto text = read_own_small_file(folder_fd, record, uid);
  if (!text) return;
  std::istringstream lines(*text);
  std::string line;
  while (std::getline(lines, line)) {
    const auto blank = line.find(' ');
    if (blank == std::string::npos) continue;
    const std::string temp = line.substr(0, blank);
    const std::string name = line.substr(blank + 1);
    if (is_temp_name(temp) && is_plain_file_name(name) && !is_temp_name(name) && name != record &&
        is_own_regular_file(folder_fd, temp, uid))
      (void)::renameat(folder_fd, temp.c_str(), folder_fd, name.c_str());
  }
  (void)::unlinkat(folder_fd, record.c_str(), 0);
}

}  // namespace

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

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

Status replace_files(int folder_fd, const std::vector<SetFile>& files, mode_t mode) {
  for (const SetFile& file : files) {
    struct stat info {};
    if (!is_plain_file_name(file.name)) return fail("not a name in the folder: " + file.name);
    if (::fstatat(folder_fd, file.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode))
      return fail("cannot replace the folder " + file.name + " by a file");
  }
  std::vector<std::string> staged;
  const auto discard = [&] {
    for (const std::string& name : staged) (void)::unlinkat(folder_fd, name.c_str(), 0);
  };
  std::string record;
  for (const SetFile& file : files) {
    auto temp = write_temp_file(folder_fd, file.bytes, mode);
    if (!temp) {
      discard();
      return fail(file.name + ": " + temp.error());
    }
    record += temp.value() + ' ' + file.name + '\n';
    staged.push_back(std::move(temp).value());
  }
  auto record_temp = write_temp_file(folder_fd, record, 0600);
  if (!record_temp) {
    discard();
    return fail(record_temp.error());
  }
  staged.push_back(record_temp.value());
  const std::string record_name(kSetRecordName);
  if (::renameat(folder_fd, record_temp.value().c_str(), folder_fd, record_name.c_str()) != 0) {
    Status failed = fail(error_text("cannot rename into " + record_name));
    discard();
    return failed;
  }
  // The set is committed: a rename that fails now leaves the record, and the next sweep finishes.
  for (std::size_t i = 0; i < files.size(); ++i)
    if (::renameat(folder_fd, staged[i].c_str(), folder_fd, files[i].name.c_str()) != 0)
      return fail(error_text("cannot rename into " + files[i].name));
  (void)::unlinkat(folder_fd, record_name.c_str(), 0);
  return ok_status();
}

void sweep_temp_files(int folder_fd, uid_t uid) {
  finish_recorded_set(folder_fd, uid);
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
  for (const std::string& name : names)
    if (is_own_regular_file(folder_fd, name, uid)) (void)::unlinkat(folder_fd, name.c_str(), 0);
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
