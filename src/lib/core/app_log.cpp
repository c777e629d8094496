#include "lib/core/app_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <system_error>
#include <tuple>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "base/text.h"
#include "lib/storage/local_file_read.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;

std::tm utc_parts(std::chrono::system_clock::time_point time) {
  std::time_t seconds = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(time));
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  return parts;
}

std::string rotation_stamp(std::chrono::system_clock::time_point time) {
  std::tm t = utc_parts(time);
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d_%02d-%02d-%02d", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  return buffer;
}

struct MovedAside {
  std::string stamp;
  unsigned long counter = 0;
  std::string name;
  bool operator<(const MovedAside& other) const {
    return std::tie(stamp, counter) < std::tie(other.stamp, other.counter);
  }
};

// "<product>_yyyy-mm-dd_hh-mm-ss.log", or with "_<n>" after the stamp when two
// rotations fall into one second.
std::optional<MovedAside> parse_moved_aside(const std::string& name, const std::string& product) {
  const std::string head = product + "_";
  const std::string tail = ".log";
  if (name.size() < head.size() + 19 + tail.size()) return std::nullopt;
  if (name.compare(0, head.size(), head) != 0) return std::nullopt;
  if (name.compare(name.size() - tail.size(), tail.size(), tail) != 0) return std::nullopt;
  std::string stamp = name.substr(head.size(), 19);
  static constexpr std::string_view kShape = "dddd-dd-dd_dd-dd-dd";
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    bool digit = stamp[i] >= '0' && stamp[i] <= '9';
    if (kShape[i] == 'd' ? !digit : stamp[i] != kShape[i]) return std::nullopt;
  }
  std::string rest = name.substr(head.size() + 19, name.size() - head.size() - 19 - tail.size());
  unsigned long counter = 0;
  if (!rest.empty()) {
    if (rest.size() < 2 || rest.size() > 10 || rest[0] != '_') return std::nullopt;
    if (!std::all_of(rest.begin() + 1, rest.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    counter = std::stoul(rest.substr(1));
  }
  return MovedAside{std::move(stamp), counter, name};
}

std::string system_text(int error) { return std::generic_category().message(error); }

// Whether `path` still names the open file, as the file itself (no link to it).
bool names_open_file(const fs::path& path, int fd) {
  struct stat at_path {};
  struct stat open_file {};
  return ::lstat(path.c_str(), &at_path) == 0 && ::fstat(fd, &open_file) == 0 && S_ISREG(at_path.st_mode) &&
         at_path.st_dev == open_file.st_dev && at_path.st_ino == open_file.st_ino;
}

std::mutex& global_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<AppLog>& global_log() {
  static std::shared_ptr<AppLog> log = [] {
    AppLogSettings console_only;
    console_only.console = standard_output_console();
    return std::make_shared<AppLog>(std::move(console_only));
  }();
  return log;
}

}  // namespace

std::string_view log_level_word(LogLevel level) {
  switch (level) {
    case LogLevel::trace:
      return "TRACE";
    case LogLevel::debug:
      return "DEBUG";
    case LogLevel::info:
      return "INFO";
    case LogLevel::warn:
      return "WARN";
    case LogLevel::error:
      return "ERROR";
  }
  return "INFO";
}

std::string escape_log_text(std::string_view text) {
  return escape_controls(text, {.hex_bytes = true, .separators = true});
}

std::string format_log_line(std::chrono::system_clock::time_point time, LogLevel level,
                            std::string_view target, std::string_view message) {
  std::tm t = utc_parts(time);
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "[%04d-%02d-%02d][%02d:%02d:%02d][", t.tm_year + 1900, t.tm_mon + 1,
                t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  std::string line = stamp;
  line += log_level_word(level);
  line += "][";
  line += escape_log_text(target);
  line += "] ";
  line += escape_log_text(message);
  return line;
}

std::string fit_log_line(std::string line, std::uint64_t limit) {
  if (line.size() <= limit) return line;
  std::string marker = " [record cut: " + std::to_string(line.size()) + " bytes]\n";
  // A limit too small even for the marker still bounds the file.
  if (marker.size() >= limit) marker = limit > 0 ? "\n" : "";
  auto keep = static_cast<std::size_t>(limit - marker.size());
  while (keep > 0 && (static_cast<unsigned char>(line[keep]) & 0xC0) == 0x80) --keep;
  line.resize(keep);
  return line + marker;
}

fs::path app_log_folder(const std::string& local_app_data, const std::string& identifier) {
  return fs::path(local_app_data) / identifier / "logs";
}

AppLogSettings program_log_settings(const std::string& local_app_data, const std::string& identifier,
                                    const std::string& product_name) {
  return AppLogSettings{
      .folder = app_log_folder(local_app_data, identifier),
      .product_name = product_name,
      .max_file_size = kAppLogMaxFileSize,
      .min_level = LogLevel::info,
      .clock = {},
      .console = standard_output_console(),
  };
}

LogConsole standard_output_console() {
  return [](std::string_view line) { std::fwrite(line.data(), 1, line.size(), stdout); };
}

AppLog::AppLog(AppLogSettings settings) : settings_(std::move(settings)) {
  if (!settings_.clock) settings_.clock = [] { return std::chrono::system_clock::now(); };
  if (!settings_.rename_file) {
    settings_.rename_file = [](const fs::path& from, const fs::path& to) {
      std::error_code error;
      fs::rename(from, to, error);
      return error;
    };
  }
}

AppLog::~AppLog() {
  if (fd_ >= 0) ::close(fd_);
}

fs::path AppLog::file_path() const {
  if (settings_.folder.empty()) return {};
  return settings_.folder / (settings_.product_name + ".log");
}

void AppLog::write(LogLevel level, std::string_view target, std::string_view message) {
  if (level < settings_.min_level) return;
  std::string line = format_log_line(settings_.clock(), level, target, message);
  line += '\n';
  line = fit_log_line(std::move(line), settings_.max_file_size);
  std::lock_guard lock(mutex_);
  if (settings_.console) settings_.console(line);
  write_file_locked(line);
}

void AppLog::flush() {
  std::lock_guard lock(mutex_);
  std::fflush(stdout);
  // File writes go straight to the descriptor; the kernel keeps them past a forced end.
}

bool AppLog::open_file_locked() {
  if (fd_ >= 0) return true;
  // A failed open is tried again at the next record (the folder may come
  // back, a full disk may clear); the failure is reported once per outage.
  if (settings_.folder.empty()) return false;
  std::error_code error;
  fs::create_directories(settings_.folder, error);
  if (error) {
    report_file_error_locked("cannot create " + settings_.folder.string() + ": " + error.message());
    return false;
  }
  const fs::path path = file_path();
  // Opened on the main thread at start: whatever sits at the path must not stop the program.
  fd_ = open_regular_file_to_append(path, 0644);
  if (fd_ < 0) {
    report_file_error_locked(
        errno == ENOTSUP ? path.string() + " is not a regular file: the log goes to standard output only"
                         : "cannot open " + path.string() + ": " + system_text(errno));
    return false;
  }
  error_reported_ = false;
  struct stat info {};
  size_ = ::fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  return true;
}

void AppLog::write_file_locked(std::string_view line) {
  if (!open_file_locked()) return;
  if (size_ > 0 && size_ + line.size() > settings_.max_file_size) {
    rotate_locked();
    if (!open_file_locked()) return;
  }
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    ssize_t written = ::write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      report_file_error_locked("cannot write " + file_path().string() + ": " + system_text(errno));
      return;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
    size_ += static_cast<std::uint64_t>(written);
  }
}

void AppLog::rotate_locked() {
  // Something else put at the path since the open is not ours to move aside:
  // the next open judges it.
  if (!names_open_file(file_path(), fd_)) {
    ::close(fd_);
    fd_ = -1;
    return;
  }
  // Every name of a moved-aside file keeps the new one from taking it; only
  // regular files count as moved aside and are deleted.
  std::vector<MovedAside> names;
  std::vector<MovedAside> moved_aside;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(settings_.folder, error)) {
    if (auto file = parse_moved_aside(entry.path().filename().string(), settings_.product_name)) {
      std::error_code type_error;
      if (entry.symlink_status(type_error).type() == fs::file_type::regular) moved_aside.push_back(*file);
      names.push_back(std::move(*file));
    }
  }
  std::sort(names.begin(), names.end());
  std::sort(moved_aside.begin(), moved_aside.end());

  // A second rotation within one second gets a counter above every file of
  // that stamp, so the newest file always sorts last.
  const std::string stamp = rotation_stamp(settings_.clock());
  std::optional<unsigned long> counter;
  for (const MovedAside& file : names) {
    if (file.stamp == stamp) counter = file.counter + 1;  // sorted: the last one has the highest
  }

  std::string stem = settings_.product_name + "_" + stamp;
  if (counter) stem += "_" + std::to_string(*counter);
  const fs::path target = settings_.folder / (stem + ".log");
  if (std::error_code failed = settings_.rename_file(file_path(), target)) {
    // Keep appending to the current file rather than lose records; the next
    // record past the limit tries again. Nothing older is deleted meanwhile.
    report_file_error_locked("cannot rotate " + file_path().string() + ": " + failed.message());
    return;
  }
  ::close(fd_);
  fd_ = -1;
  for (std::size_t i = 0; i + 1 < moved_aside.size(); ++i) {
    fs::remove(settings_.folder / moved_aside[i].name, error);
  }
}

void AppLog::report_file_error_locked(const std::string& what) {
  if (error_reported_) return;
  error_reported_ = true;
  std::fprintf(stderr, "[log] %s\n", what.c_str());
}

void install_app_log(std::shared_ptr<AppLog> log) {
  std::lock_guard lock(global_mutex());
  global_log() = std::move(log);
}

void app_log(LogLevel level, std::string_view target, std::string_view message) {
  std::shared_ptr<AppLog> log;
  {
    std::lock_guard lock(global_mutex());
    log = global_log();
  }
  if (log) log->write(level, target, message);
}

void flush_app_log() {
  std::shared_ptr<AppLog> log;
  {
    std::lock_guard lock(global_mutex());
    log = global_log();
  }
  if (log) log->flush();
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace nolu
