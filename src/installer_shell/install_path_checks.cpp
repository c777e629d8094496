#include "installer_shell/install_path_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "lib/storage/folder_writers.h"
#include "setup_shells/install_path_safety.h"
#include "updater/unicode_trim.h"

namespace nolu::installer_shell {

namespace {

namespace fs = std::filesystem;

std::string joined(std::string_view folder, std::string_view name) {
  std::string path(folder);
  if (path.empty() || path.back() != '/') path += '/';
  path.append(name);
  return path;
}

}  // namespace

Status validate_install_path(std::string_view text) {
  if (updater::trim_white_space(text).empty()) return fail("INSTALL_PATH_INVALID");
  if (text.front() != '/') return fail("INSTALL_PATH_INVALID");
  // A control character (a line break, say) would break or add lines of the desktop entries.
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '"') return fail("INSTALL_PATH_UNSUPPORTED_CHARACTERS");
  }
  const fs::path folder(std::string{text});
  if (Status safe = setup_shells::check_install_path_safety(folder); !safe) return safe;
  // The companion later runs programs from the folder: nobody else may write into it.
  if (!check_folder_writers(folder, ::getuid())) return fail("INSTALL_PATH_INVALID");
  return ok_status();
}

Result<bool> inspect_install_directory(std::string_view install_path) {
  if (Status valid = validate_install_path(install_path); !valid) return fail(valid.error());
  // The tools too: the install writes its own `reg` and `schtasks` over a file of that name.
  for (std::string_view name : {"uninstall.exe", "NoluMoxle.exe", "Nolu Moxle.exe", "reg", "schtasks"}) {
    struct stat info {};
    if (::stat(joined(install_path, name).c_str(), &info) == 0 && S_ISREG(info.st_mode)) return true;
  }
  return false;
}

}  // namespace nolu::installer_shell
