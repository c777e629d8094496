#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "lib/storage/registry_document.h"
#include "package_options.h"

namespace nolu::package {

/// The files the package carries.
struct PackagePayload {
  std::string_view main_program;   // NoluMoxle.exe
  std::string_view uninstaller;    // uninstall.exe
  std::string_view reg_tool;       // reg, run by the companion from its folder
  std::string_view schtasks_tool;  // schtasks, likewise
};

/// Where the package writes and what it asks of the system.
struct PackageSystem {
  std::filesystem::path registry_folder;
  std::filesystem::path local_app_data;  // the default folder's parent; also XDG_DATA_HOME
  std::filesystem::path user_profile;    // its Desktop holds the desktop entry
  std::string product_key = "NoluMoxleGlobal";
  std::string identifier = "com.fendral.nolumoxle.global";
  std::string version;
  /// Whether the companion's web engine can be loaded here.
  std::function<bool()> runtime_present;
  /// Starts the installed program with the "/ARGS" values, without waiting ("/R").
  std::function<void(const std::filesystem::path&, const std::vector<std::string>&)> start_program;
  /// The user the install is for: the folder and what it replaces must be this user's.
  uid_t uid = 0;
  /// Holds the install lock for the run; false when another install holds it.
  std::function<bool()> hold_install_lock;
  /// Writes one value of the user's registry; the store in `registry_folder` when not set, which
  /// sets a damaged hive file aside (see write_registry_value_setting_aside_damaged).
  std::function<Status(const RegistryKeyPath&, std::string_view, const RegistryValue&)> write_registry;
  /// Writes one line to the install's log; none: the line is lost.
  std::function<void(std::string_view)> log;
};

inline constexpr int kExitInstalled = 0;
inline constexpr int kExitStopped = 2;
inline constexpr int kExitReplaceFailed = 73;
inline constexpr std::uint32_t kEstimatedRestKib = 76'300;

/// One run of the package with parsed options: its exit code.
int run_package(const PackageOptions& options, const PackagePayload& payload, const PackageSystem& system);

}  // namespace nolu::package
