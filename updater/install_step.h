#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "updater/update.h"
#include "updater/updater_error.h"
#include "updater/updater_log.h"

// The last step of an update: the package's kind from its leading bytes,
// the installer staged in a new private folder, started with the installer
// command line, and then the program ends. A failure returns before anything
// was started or the program was told to end.
namespace nolu::updater {

enum class PackageFormat { Zip, Executable, Elf, CompoundFile, Unknown };

/// The kind the leading bytes name: zip (50 4B 03 04, 05 06, 07 08, or
/// 50 4B 30 30 50 4B 03 04), PE ("MZ"), ELF (7F 45 4C 46), CFB (D0 CF 11 E0 A1 B1 1A E1).
PackageFormat sniff_package(std::span<const std::uint8_t> bytes);

/// What a zip package may unpack to: at most this many entries and bytes.
struct ZipLimits {
  std::uint64_t max_entries = 4096;
  std::uint64_t max_bytes = std::uint64_t{1} << 30;
};

/// Extracts a zip archive held in memory into `folder`. An entry with an
/// absolute name, a ".." component or a link type, more entries than the
/// limit, or declared sizes beyond it refuse the whole archive with Archive
/// before anything is written; bytes beyond the limit while writing (sizes
/// that lied) end it with Archive too.
UpdaterStatus extract_zip_package(std::span<const std::uint8_t> bytes, const std::filesystem::path& folder);
UpdaterStatus extract_zip_package_within(std::span<const std::uint8_t> bytes,
                                         const std::filesystem::path& folder, const ZipLimits& limits);

struct InstallEnvironment {
  /// The folder new staging folders go in (the user's own temporary folder).
  std::function<UpdaterResult<std::filesystem::path>()> staging_base;
  uid_t uid = 0;
  /// Starts the program with the arguments (argv[0] excluded), without waiting; the system's text on failure.
  std::function<Status(const std::filesystem::path& program, const std::vector<std::string>& args)> start;
  /// Writes out the log and ends the program with code 0.
  std::function<void()> exit_program;
  LogSink log;
};

/// Stages and starts the installer, then runs the update's before-exit hook
/// and ends the program. Returns only what failed: InvalidPackageFormat,
/// Archive, BinaryNotInArchive, or Io (staging, a changed file, a failed start).
UpdaterStatus install_update(const Update& update, std::span<const std::uint8_t> bytes,
                             const InstallEnvironment& environment);

}  // namespace nolu::updater
