#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nolu::installer_shell {

/// One record of the package's progress file, "45|resources".
struct NsisProgressRecord {
  std::uint8_t percent = 0;
  std::string phase;
  bool operator==(const NsisProgressRecord&) const = default;
};

/// Each complete little-endian byte pair as one 16-bit unit; an odd last byte is left out.
std::vector<std::uint16_t> utf16le_units_from_bytes(std::string_view bytes);

/// The record a whole file's bytes hold (UTF-16LE when any pair's second byte
/// is 0, else UTF-8, strictly decoded, white space, NUL and BOM trimmed at
/// both ends), or nothing.
std::optional<NsisProgressRecord> parse_nsis_progress(std::string_view bytes);

/// One read of the progress file; nothing when it cannot be read.
std::optional<NsisProgressRecord> read_nsis_progress(const std::filesystem::path& path);

/// The status a record's phase shows: its status phase and message.
struct ProgressStatus {
  std::string_view phase;
  std::string_view message;
};
std::optional<ProgressStatus> progress_status_for_phase(std::string_view phase);

}  // namespace nolu::installer_shell
