#include "base/installer_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace nolu {

namespace fs = std::filesystem;

namespace {

Error errno_error(const fs::path& path) { return fail(path.string() + ": " + std::strerror(errno)); }

}  // namespace

Result<fs::path> installer_temp_folder(const std::optional<std::string>& tmpdir, uid_t uid) {
  fs::path base = "/tmp";
  if (tmpdir && !tmpdir->empty() && fs::path(*tmpdir).is_absolute()) base = *tmpdir;
  std::error_code error;
  fs::create_directories(base, error);
  if (error) return fail(base.string() + ": " + error.message());
  const fs::path folder = base / ("NoluMoxleInstaller-" + std::to_string(uid));
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno_error(folder);
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) return errno_error(folder);
  if (S_ISLNK(info.st_mode)) return fail(folder.string() + " is a link");
  if (!S_ISDIR(info.st_mode)) return fail(folder.string() + " is not a folder");
  if (info.st_uid != uid) return fail(folder.string() + " belongs to another user");
  if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return errno_error(folder);
  return folder;
}

}  // namespace nolu
