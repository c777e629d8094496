#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

namespace nolu {

enum class LogLevel { trace, debug, info, warn, error };

/// The level as the log line shows it: TRACE, DEBUG, INFO, WARN, ERROR.
std::string_view log_level_word(LogLevel level);

inline constexpr std::uint64_t kAppLogMaxFileSize = 5'242'880;

using LogClock = std::function<std::chrono::system_clock::time_point()>;
/// Receives each written line, line end included.
using LogConsole = std::function<void(std::string_view line)>;
/// Moves the current file aside at a rotation; an error leaves it in place.
using LogRename =
    std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>;

/// Control characters (and the Unicode line separators) shown as escapes, so
/// that one record is always exactly one line: "a\nb" becomes `a\nb`.
std::string escape_log_text(std::string_view text);

/// One line without its line end, time in UTC:
/// [2026-01-31][08:05:09][INFO][app] started
std::string format_log_line(std::chrono::system_clock::time_point time, LogLevel level,
                            std::string_view target, std::string_view message);

/// A line (line end included) cut to at most `limit` bytes, on a character
/// boundary, ending in a marker that gives its full size; shorter lines as they are.
std::string fit_log_line(std::string line, std::uint64_t limit);

struct AppLogSettings {
  std::filesystem::path folder;  // empty: no file
  std::string product_name;      // the file is "<product_name>.log"
  std::uint64_t max_file_size = kAppLogMaxFileSize;
  LogLevel min_level = LogLevel::info;
  LogClock clock;         // empty: the system clock
  LogConsole console;     // empty: no console output
  LogRename rename_file;  // empty: std::filesystem::rename
};

/// The logs folder: LOCALAPPDATA joined with the application identifier and "logs".
std::filesystem::path app_log_folder(const std::string& local_app_data, const std::string& identifier);

/// The program's own settings: Info and above, standard output, then the file
/// "<product>.log" in the logs folder, 5 MiB per file.
AppLogSettings program_log_settings(const std::string& local_app_data, const std::string& identifier,
                                    const std::string& product_name);

/// Writes standard output.
LogConsole standard_output_console();

/// A log sink: every record to the console and the current file. A record that
/// would take the file past the size limit first rotates it: the current file
/// becomes "<product>_<yyyy-mm-dd_hh-mm-ss>.log", the older moved-aside files
/// are deleted, oldest first, until two are left, and a new file is started, so
/// at most three files exist. A rotation that fails is tried again by the next
/// record that would pass the limit; a record longer than the limit is cut, so
/// no file outgrows it while rotation works. Only regular files are opened,
/// moved aside or deleted: anything else at the path (a FIFO, device, folder or
/// link) is left alone and said once on standard error, and the records go to
/// the console only. Safe to use from any thread.
class AppLog {
 public:
  explicit AppLog(AppLogSettings settings);
  ~AppLog();
  AppLog(const AppLog&) = delete;
  AppLog& operator=(const AppLog&) = delete;

  void write(LogLevel level, std::string_view target, std::string_view message);
  void flush();

  std::filesystem::path file_path() const;

 private:
  bool open_file_locked();
  void rotate_locked();
  void write_file_locked(std::string_view line);
  void report_file_error_locked(const std::string& what);

  AppLogSettings settings_;
  mutable std::mutex mutex_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  bool error_reported_ = false;
};

/// The process-wide program log. Until one is installed, records go to
/// standard output only.
void install_app_log(std::shared_ptr<AppLog> log);
void app_log(LogLevel level, std::string_view target, std::string_view message);
/// Flushes the program log, standard output and standard error; called before
/// any forced end of the process.
void flush_app_log();

}  // namespace nolu
