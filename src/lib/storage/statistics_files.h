#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/app_paths.h"
#include "base/result.h"
#include "base/strict_json.h"
#include "lib/storage/atomic_file.h"

// The two click statistics files of the data folder: one compact JSON record
// each, scrambled byte by byte with a fixed key, named and guarded by the
// build's click-cache environment tag.
namespace nolu {

class ProgramContext;

inline constexpr std::string_view kInvalidEnvironmentError = "点击缓存环境标识无效";
inline constexpr std::string_view kInvalidKeyPressFileError = "键入统计文件无效";
inline constexpr std::string_view kInvalidCumulativeClickFileError = "累计点击统计文件无效";
inline constexpr std::size_t kMaxEnvironmentLength = 80;
/// Far above any real record (a few dozen bytes): a larger file is invalid and never read whole.
inline constexpr std::size_t kMaxStatisticsFileSize = 64 * 1024;
/// A save refuses what a load would refuse (only a cuid can make a record that long).
inline constexpr std::string_view kKeyPressRecordTooLargeError = "键入统计记录最多 65536 字节";
inline constexpr std::string_view kCumulativeClickRecordTooLargeError = "累计点击统计记录最多 65536 字节";

/// The running local click count of this installation. JSON {"t", "environment"}.
struct KeyPressPayload {
  std::uint64_t count = 0;
  std::string environment;  // empty when the stored record has none

  bool operator==(const KeyPressPayload&) const = default;
};

/// The last known cumulative count of one account. JSON {"count", "cuid",
/// "environment"}; "nickname" is read as another name of "cuid".
struct CumulativeClickPayload {
  std::uint64_t count = 0;
  std::string cuid;
  std::string environment;

  bool operator==(const CumulativeClickPayload&) const = default;
};

const strict_json::RecordSpec<KeyPressPayload>& record_spec(strict_json::Tag<KeyPressPayload>);
const strict_json::RecordSpec<CumulativeClickPayload>& record_spec(strict_json::Tag<CumulativeClickPayload>);

/// The tag trimmed of Unicode white space, when it is then 1 to 80 ASCII
/// letters, digits, "_" or "-"; otherwise kInvalidEnvironmentError. A tag
/// that passes can never reach outside the data folder.
Result<std::string> validate_environment_id(std::string_view text);

/// The scrambler: byte i is XORed with byte i mod n of the file's key (25
/// characters for the key-press file, 27 for the cumulative file). Its own inverse.
std::string xor_scramble_key_press(std::string_view bytes);
std::string xor_scramble_cumulative_click(std::string_view bytes);

/// Compact JSON, keys in record order.
Result<std::string> write_key_press_record(const KeyPressPayload& record);
Result<std::string> write_cumulative_click_record(const CumulativeClickPayload& record);

/// Strict readers: white space around the value only; an object (unknown keys
/// skipped, no key twice, "cuid" and "nickname" together count as twice) or
/// an array in field order whose environment may be left out; the count a
/// JSON integer from 0 to 2^64-1.
Result<KeyPressPayload> parse_key_press_record(std::string_view text);
Result<CumulativeClickPayload> parse_cumulative_click_record(std::string_view text);

/// Where the statistics files live and where their warnings go.
struct StatisticsStore {
  /// The application data folder (it may not exist yet), or the resolver's error text.
  std::function<Result<std::filesystem::path>()> data_folder;
  /// Writes a warning line to the program log (target "app").
  std::function<void(std::string_view line)> warn;
  AtomicWriteHooks write_hooks;
};

/// APPDATA joined with the application identifier; "APPDATA is unavailable"
/// when the variable is unset, empty or not absolute.
Result<std::filesystem::path> statistics_data_folder(const EnvLookup& env, std::string_view identifier);

/// The store of the running program: its data folder and its log.
StatisticsStore statistics_store(ProgramContext& program);

/// The file paths; each creates the data folder with its missing parents first.
Result<std::filesystem::path> key_press_count_path(const StatisticsStore& store, std::string_view tag);
Result<std::filesystem::path> cumulative_click_path(const StatisticsStore& store, std::string_view tag);

// The four commands. A missing file reads as the empty result (0; count 0
// with empty cuid and environment), as does an empty file or a record of
// another environment, each with a warning; a damaged file is an error and
// stays as it is until the next save replaces it. So is anything but a
// regular file of at most kMaxStatisticsFileSize bytes: links are not
// followed and a FIFO is never waited on.
Result<std::uint64_t> load_key_press_count(const StatisticsStore& store, const std::string& environment);
Status save_key_press_count(const StatisticsStore& store, std::uint64_t count,
                            const std::string& environment);
Result<CumulativeClickPayload> load_cumulative_click_count(const StatisticsStore& store,
                                                           const std::string& environment);
Status save_cumulative_click_count(const StatisticsStore& store, std::uint64_t count, const std::string& cuid,
                                   const std::string& environment);

/// The four commands as the dispatcher calls them: the program's store and
/// the arguments in the order the rows read them.
Result<std::uint64_t> load_key_press_count_command(ProgramContext& program, const std::string& environment);
Status save_key_press_count_command(ProgramContext& program, std::uint64_t count,
                                    const std::string& environment);
Result<CumulativeClickPayload> load_cumulative_click_count_command(ProgramContext& program,
                                                                   const std::string& environment);
Status save_cumulative_click_count_command(ProgramContext& program, std::uint64_t count,
                                           const std::string& cuid, const std::string& environment);

}  // namespace nolu
