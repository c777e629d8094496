#include "lib/storage/folder_writers.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace nolu {

namespace {

namespace fs = std::filesystem;

// A user private group: named after the user, the user's primary group, no other listed member.
bool is_private_group(gid_t gid, uid_t uid) {
  std::vector<char> buffer(16384);
  passwd user{};
  passwd* found_user = nullptr;
  if (::getpwuid_r(uid, &user, buffer.data(), buffer.size(), &found_user) != 0 || found_user == nullptr)
    return false;
  if (user.pw_gid != gid) return false;
  const std::string name = user.pw_name;
  std::vector<char> group_buffer(65536);
  group group_entry{};
  group* found_group = nullptr;
  if (::getgrgid_r(gid, &group_entry, group_buffer.data(), group_buffer.size(), &found_group) != 0 ||
      found_group == nullptr || name != group_entry.gr_name)
    return false;
  for (char** member = group_entry.gr_mem; member != nullptr && *member != nullptr; ++member)
    if (name != *member) return false;
  return true;
}

bool others_may_write(const struct stat& info, uid_t uid) {
  if ((info.st_mode & S_IWOTH) != 0) return true;
  return (info.st_mode & S_IWGRP) != 0 && !is_private_group(info.st_gid, uid);
}

bool owned_by_user_or_root(const struct stat& info, uid_t uid) { return info.st_uid == uid || info.st_uid == 0; }

Status refused(const fs::path& folder, const std::string& why) {
  return fail("the folder " + folder.string() + " " + why);
}

}  // namespace

Status check_folder_writers(const fs::path& folder, uid_t uid) {
  // The nearest existing folder, links resolved: what the install would write into or create under.
  fs::path existing = folder;
  std::error_code error;
  while (!fs::exists(existing, error)) {
    if (!existing.has_relative_path()) break;
    existing = existing.parent_path();
  }
  const fs::path resolved = fs::canonical(existing, error);
  if (error) return refused(existing, "cannot be resolved: " + error.message());

  struct stat info {};
  if (::stat(resolved.c_str(), &info) != 0) return refused(resolved, std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) return refused(resolved, "is not a folder");
  // The folder itself: nobody else may add an entry, sticky or not. A folder
  // still to be made is judged once it is there; its parents are judged now.
  const bool is_the_folder = existing == folder;
  for (fs::path at = resolved;; at = at.parent_path()) {
    if (at != resolved && ::stat(at.c_str(), &info) != 0) return refused(at, std::strerror(errno));
    if (!owned_by_user_or_root(info, uid)) return refused(at, "belongs to another user");
    if (others_may_write(info, uid) && ((at == resolved && is_the_folder) || (info.st_mode & S_ISVTX) == 0))
      return refused(at, "can be written by other users");
    if (!at.has_relative_path()) break;
  }
  return ok_status();
}

Status check_open_folder_writers(int folder_fd, uid_t uid) {
  struct stat info {};
  if (::fstat(folder_fd, &info) != 0) return fail(std::string("the open folder: ") + std::strerror(errno));
  if (!S_ISDIR(info.st_mode)) return fail("the open folder is not a folder");
  if (!owned_by_user_or_root(info, uid)) return fail("the open folder belongs to another user");
  if (others_may_write(info, uid)) return fail("the open folder can be written by other users");
  return ok_status();
}

}  // namespace nolu
