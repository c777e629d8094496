#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/app_paths.h"
#include "lib/storage/registry_store.h"
#include "package_edition.h"
#include "package_install.h"
#include "package_launch.h"
#include "package_lock.h"
#include "package_options.h"
#include "setup_shells/debug_log.h"

// The carried programs, linked in by package_payload.S.
extern "C" {
extern const char nolu_payload_main_start[], nolu_payload_main_end[];
extern const char nolu_payload_uninstaller_start[], nolu_payload_uninstaller_end[];
extern const char nolu_payload_reg_start[], nolu_payload_reg_end[];
extern const char nolu_payload_schtasks_start[], nolu_payload_schtasks_end[];
}

namespace {

std::string_view span(const char* start, const char* end) {
  return {start, static_cast<std::size_t>(end - start)};
}

// The companion cannot run without its web engine; nothing is fetched here.
bool web_engine_loads() {
  void* library = ::dlopen("libQt6WebEngineCore.so.6", RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return false;
  ::dlclose(library);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace nolu;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  auto options = package::parse_package_options(arguments);
  if (!options || !options.value().silent) {
    if (!options) std::fprintf(stderr, "%s\n", options.error().c_str());
    std::fprintf(stderr, "%s\n", std::string(package::kPackageUsage).c_str());
    return package::kExitStopped;
  }
  const EnvLookup env = process_environment();
  const AppFolders folders = resolve_app_folders(env);
  package::PackageSystem system;
  system.registry_folder = registry_folder(env);
  system.local_app_data = folders.local_app_data;
  system.user_profile = folders.user_profile;
  package::PackageEdition edition = package::package_edition(NOLU_PACKAGE_EDITION);
  system.product_key = std::move(edition.product_key);
  system.identifier = std::move(edition.identifier);
  system.version = NOLU_PACKAGE_VERSION;
  system.runtime_present = web_engine_loads;
  system.start_program = [](const std::filesystem::path& program, const std::vector<std::string>& arguments) {
    // The install stands: a program that does not start changes no exit code.
    if (Status started = package::start_installed_program(program, arguments); !started)
      std::fprintf(stderr, "cannot start %s: %s\n", program.c_str(), started.error().c_str());
  };
  // Beside the shell's own lines of the run, where whoever looks into a failed install reads.
  system.log = [](std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    setup_shells::write_installer_debug_log(line);
  };
  system.uid = ::getuid();
  // Held until the package ends: the descriptor stays open for the whole run.
  system.hold_install_lock = [&env, uid = system.uid] {
    const auto folder = install_lock_folder(env, uid);
    return folder && package::hold_install_lock(*folder, package::kInheritedLockFd) >= 0;
  };
  const package::PackagePayload payload{
      span(nolu_payload_main_start, nolu_payload_main_end),
      span(nolu_payload_uninstaller_start, nolu_payload_uninstaller_end),
      span(nolu_payload_reg_start, nolu_payload_reg_end),
      span(nolu_payload_schtasks_start, nolu_payload_schtasks_end),
  };
  return package::run_package(options.value(), payload, system);
}
