#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace nolu::installer_shell {

/// The bundle-type marker as the build leaves it in the companion (last
/// three letters "UNK"), and its normalised form ending in "NSS".
std::string_view shipped_bundle_marker();
std::string normalised_bundle_marker();

/// The SHA-256 of a file as it is (raw) and with every shipped marker read
/// in normalised form, both 64 lower-case hexadecimal digits.
struct ExecutableDigests {
  std::string raw;
  std::string normalised;
};

/// Both digests in one pass over blocks of any size: a marker split across
/// blocks is found, since the last 26 bytes of each block wait for the next.
class ExecutableDigester {
 public:
  ExecutableDigester();
  ~ExecutableDigester();
  ExecutableDigester(const ExecutableDigester&) = delete;
  ExecutableDigester& operator=(const ExecutableDigester&) = delete;

  void update(std::string_view block);
  ExecutableDigests finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

/// Whether `expected` equals the raw or the normalised digest (ASCII case
/// ignored).
bool digest_matches(std::string_view expected, const ExecutableDigests& digests);

/// Reads `<folder>/NoluMoxle.exe` once and compares its digests with
/// `expected`. A missing file is "INSTALL_MAIN_BINARY_MISSING"; any other
/// failure or a mismatch "INSTALL_FILE_REPLACE_FAILED", its detail in `log`.
Status verify_installed_executable(const std::filesystem::path& folder, std::string_view expected,
                                   const std::function<void(std::string_view)>& log);

/// The same check on an open descriptor, read from its start: the launch
/// starts exactly the file it has checked. `path` names it in log lines.
Status verify_executable_descriptor(int fd, const std::filesystem::path& path, std::string_view expected,
                                    const std::function<void(std::string_view)>& log);

}  // namespace nolu::installer_shell
