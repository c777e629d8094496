#include "setup_shells/install_path_safety.h"

#include <cstdlib>
#include <memory>

namespace nolu::setup_shells {

namespace {

namespace fs = std::filesystem;

bool has_normal_component(const fs::path& path) {
  for (const fs::path& part : path.relative_path()) {
    if (!part.empty() && part != "." && part != "..") return true;
  }
  return false;
}

}  // namespace

Status check_install_path_safety(const fs::path& path) {
  if (!path.is_absolute()) return fail("INSTALL_PATH_NOT_ABSOLUTE");
  for (const fs::path& part : path.relative_path()) {
    if (part == "..") return fail("INSTALL_PATH_PARENT_REFERENCE");
  }
  if (!has_normal_component(path)) return fail("INSTALL_PATH_ROOT");
  // A folder not there yet cannot be resolved and passes; a link (anywhere
  // on the path) that leads to "/" is the root itself.
  std::unique_ptr<char, decltype(&std::free)> canonical(::realpath(path.c_str(), nullptr), &std::free);
  if (!canonical) return ok_status();
  if (!has_normal_component(fs::path(canonical.get()))) return fail("INSTALL_PATH_ROOT");
  return ok_status();
}

}  // namespace nolu::setup_shells
