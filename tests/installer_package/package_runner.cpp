// The install run of the package with a small payload, as a program of its
// own: a test can end it at any system call and look at what it left.
//   nolu_package_runner FOLDER VERSION
// Each file it installs holds VERSION, a blank and the file's name.
#include <unistd.h>

#include <string>

#include "package_install.h"

int main(int argc, char** argv) {
  using namespace nolu::package;
  if (argc != 3) return 64;
  const std::string folder = argv[1];
  const std::string version = argv[2];
  const std::string program = version + " NoluMoxle.exe", uninstaller = version + " uninstall.exe",
                    reg = version + " reg", schtasks = version + " schtasks";
  auto options = parse_package_options({"/S", "/P", "/UPDATE", "/ARGS", "/D=" + folder});
  if (!options) return 64;
  PackageSystem system;
  system.registry_folder = folder + ".registry";
  system.local_app_data = folder + ".data";
  system.user_profile = folder + ".home";
  system.version = "1.0.5";
  system.uid = ::getuid();
  return run_package(options.value(), PackagePayload{program, uninstaller, reg, schtasks}, system);
}
