#include "lib/core/app_log.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "lib/storage/child_run.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::chrono::system_clock::time_point at(int year, unsigned month, unsigned day, std::chrono::seconds time) {
  return std::chrono::sys_days{std::chrono::year{year} / month / day} + time;
}

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class AppLogFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::path(testing::TempDir()) /
             ("app-log-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(folder);
  }

  AppLogSettings settings(std::uint64_t limit) {
    AppLogSettings s;
    s.folder = folder / "logs";
    s.product_name = "Nolu Moxle";
    s.max_file_size = limit;
    s.clock = [this] {
      auto current = now;
      now += step;
      return current;
    };
    s.console = [this](std::string_view line) { console.emplace_back(line); };
    return s;
  }

  fs::path folder;
  std::chrono::system_clock::time_point now = at(2026, 1, 31, 8h + 5min + 9s);
  std::chrono::seconds step{0};
  std::vector<std::string> console;
};

TEST(LogLine, has_the_date_time_level_and_target_in_brackets) {
  auto time = at(2026, 1, 31, 8h + 5min + 9s) + 999ms;  // fractions are cut, not rounded
  EXPECT_EQ(format_log_line(time, LogLevel::info, "app", "started"),
            "[2026-01-31][08:05:09][INFO][app] started");
  EXPECT_EQ(format_log_line(at(1999, 12, 3, 23h + 59min), LogLevel::warn, "maintenance", "x"),
            "[1999-12-03][23:59:00][WARN][maintenance] x");
  EXPECT_EQ(format_log_line(time, LogLevel::error, "app", ""), "[2026-01-31][08:05:09][ERROR][app] ");
}

TEST(LogLine, cannot_be_split_by_the_message) {
  std::string forged = "ok\n[2026-01-31][08:05:09][ERROR][app] forged\r\n";
  std::string line = format_log_line(at(2026, 1, 31, 0s), LogLevel::info, "app", forged);
  EXPECT_EQ(line.find('\n'), std::string::npos);
  EXPECT_EQ(line.find('\r'), std::string::npos);
  EXPECT_EQ(line, "[2026-01-31][00:00:00][INFO][app] ok\\n[2026-01-31][08:05:09][ERROR][app] forged\\r\\n");
  EXPECT_EQ(escape_log_text("a\tb\x01"
                            "c\x7f"
                            "d"),
            "a\\tb\\x01c\\x7fd");
  EXPECT_EQ(escape_log_text("\xE2\x80\xA8 \xE2\x80\xA9 \xC2\x85"), "\\u{2028} \\u{2029} \\u{85}");
  EXPECT_EQ(escape_log_text("中文 ünï"), "中文 ünï");
}

TEST(LogLine, fits_the_limit_only_when_it_is_longer) {
  struct Row {
    std::string line;
    std::uint64_t limit;
    std::string fitted;
  };
  const Row rows[] = {
      {"short\n", 6, "short\n"},
      {std::string(60, 'x') + "\n", 40, std::string(16, 'x') + " [record cut: 61 bytes]\n"},
      // Too small for the marker: still at most the limit.
      {std::string(60, 'x') + "\n", 10, std::string(9, 'x') + "\n"},
      // Never half a character: "é" is two bytes.
      {"\xC3\xA9\xC3\xA9\xC3\xA9\n", 4, "\xC3\xA9\n"},
  };
  for (const Row& row : rows) {
    std::string fitted = fit_log_line(row.line, row.limit);
    EXPECT_EQ(fitted, row.fitted) << row.line;
    EXPECT_LE(fitted.size(), row.limit) << row.line;
  }
}

TEST_F(AppLogFolder, writes_console_and_file_from_info_up) {
  AppLog log(settings(kAppLogMaxFileSize));
  log.write(LogLevel::trace, "app", "trace");
  log.write(LogLevel::debug, "app", "debug");
  log.write(LogLevel::info, "app", "one");
  log.write(LogLevel::warn, "input", "two");
  log.write(LogLevel::error, "app", "three");
  const std::string expected =
      "[2026-01-31][08:05:09][INFO][app] one\n"
      "[2026-01-31][08:05:09][WARN][input] two\n"
      "[2026-01-31][08:05:09][ERROR][app] three\n";
  EXPECT_EQ(log.file_path(), folder / "logs" / "Nolu Moxle.log");
  EXPECT_EQ(read_file(log.file_path()), expected);
  std::string console_text;
  for (const auto& line : console) console_text += line;
  EXPECT_EQ(console_text, expected);
}

TEST_F(AppLogFolder, rotation_keeps_the_current_file_and_the_two_newest_moved_aside) {
  step = 1s;
  // Each line is 44 bytes: two fit under the limit, the third rotates.
  AppLog log(settings(100));
  for (int i = 0; i < 10; ++i)
    log.write(LogLevel::info, "app", "record " + std::to_string(i / 10) + std::to_string(i % 10));

  auto names = names_in(folder / "logs");
  ASSERT_EQ(names.size(), 3u) << testing::PrintToString(names);
  // "." sorts before "_": the current file comes first, then the moved-aside ones oldest first.
  EXPECT_EQ(names[0], "Nolu Moxle.log");
  EXPECT_TRUE(names[1].starts_with("Nolu Moxle_2026-01-31_08-05-")) << names[1];
  std::string kept;
  for (const auto& name : {names[1], names[2], names[0]}) {
    EXPECT_LE(fs::file_size(folder / "logs" / name), 100u) << name;
    kept += read_file(folder / "logs" / name);
  }
  std::vector<std::string> messages;
  for (const auto& line : lines_of(kept)) messages.push_back(line.substr(line.find("] ") + 2));
  EXPECT_EQ(messages, (std::vector<std::string>{"record 04", "record 05", "record 06", "record 07",
                                                "record 08", "record 09"}));
}

TEST_F(AppLogFolder, moved_aside_name_carries_the_utc_stamp_and_never_overwrites) {
  // A frozen clock: every rotation falls into the same second.
  AppLog log(settings(50));
  for (int i = 0; i < 4; ++i) log.write(LogLevel::info, "app", "record " + std::to_string(i) + "0");
  EXPECT_EQ(names_in(folder / "logs"),
            (std::vector<std::string>{"Nolu Moxle.log", "Nolu Moxle_2026-01-31_08-05-09_1.log",
                                      "Nolu Moxle_2026-01-31_08-05-09_2.log"}));
  EXPECT_NE(read_file(folder / "logs" / "Nolu Moxle_2026-01-31_08-05-09_1.log").find("record 10"),
            std::string::npos);
  EXPECT_NE(read_file(folder / "logs" / "Nolu Moxle_2026-01-31_08-05-09_2.log").find("record 20"),
            std::string::npos);
  EXPECT_NE(read_file(folder / "logs" / "Nolu Moxle.log").find("record 30"), std::string::npos);
}

TEST_F(AppLogFolder, rotation_deletes_only_older_moved_aside_files_of_this_product) {
  fs::create_directories(folder / "logs");
  for (const char* name : {"Nolu Moxle_2020-01-01_00-00-00.log", "Nolu Moxle_2022-05-06_07-08-09.log",
                           "Nolu Moxle_2021-01-01_00-00-00.log", "Nolu Moxle_notes.log", "other.log"}) {
    std::ofstream(folder / "logs" / name) << "old";
  }
  // An existing current file counts towards the limit.
  std::ofstream(folder / "logs" / "Nolu Moxle.log") << std::string(90, 'x') << '\n';
  AppLog log(settings(100));
  log.write(LogLevel::info, "app", "fresh");
  EXPECT_EQ(
      names_in(folder / "logs"),
      (std::vector<std::string>{"Nolu Moxle.log", "Nolu Moxle_2022-05-06_07-08-09.log",
                                "Nolu Moxle_2026-01-31_08-05-09.log", "Nolu Moxle_notes.log", "other.log"}));
  EXPECT_EQ(read_file(folder / "logs" / "Nolu Moxle.log"), "[2026-01-31][08:05:09][INFO][app] fresh\n");
  EXPECT_EQ(read_file(folder / "logs" / "Nolu Moxle_2026-01-31_08-05-09.log"), std::string(90, 'x') + "\n");
}

TEST_F(AppLogFolder, a_failed_rotation_is_tried_again_by_the_next_record_past_the_limit) {
  fs::create_directories(folder / "logs");
  for (const char* name : {"Nolu Moxle_2020-01-01_00-00-00.log", "Nolu Moxle_2021-01-01_00-00-00.log"}) {
    std::ofstream(folder / "logs" / name) << "old";
  }
  AppLogSettings s = settings(100);
  int renames = 0;
  s.rename_file = [&renames](const fs::path& from, const fs::path& to) {
    if (++renames == 1) return std::make_error_code(std::errc::device_or_resource_busy);
    std::error_code error;
    fs::rename(from, to, error);
    return error;
  };
  AppLog log(std::move(s));
  // 44-byte lines: the third passes the limit and its rotation fails.
  for (int i = 0; i < 3; ++i) log.write(LogLevel::info, "app", "record 0" + std::to_string(i));
  EXPECT_EQ(renames, 1);
  EXPECT_EQ(names_in(folder / "logs"),
            (std::vector<std::string>{"Nolu Moxle.log", "Nolu Moxle_2020-01-01_00-00-00.log",
                                      "Nolu Moxle_2021-01-01_00-00-00.log"}));
  EXPECT_EQ(lines_of(read_file(log.file_path())).size(), 3u);

  log.write(LogLevel::info, "app", "record 03");
  EXPECT_EQ(renames, 2);
  EXPECT_EQ(names_in(folder / "logs"),
            (std::vector<std::string>{"Nolu Moxle.log", "Nolu Moxle_2021-01-01_00-00-00.log",
                                      "Nolu Moxle_2026-01-31_08-05-09.log"}));
  EXPECT_EQ(lines_of(read_file(folder / "logs" / "Nolu Moxle_2026-01-31_08-05-09.log")).size(), 3u);
  EXPECT_EQ(read_file(log.file_path()), "[2026-01-31][08:05:09][INFO][app] record 03\n");
}

TEST_F(AppLogFolder, a_record_longer_than_the_limit_is_cut_with_a_marker) {
  AppLog log(settings(100));
  std::string message = "head ";
  for (int i = 0; i < 400; ++i) message += "中";
  log.write(LogLevel::info, "app", message);
  log.write(LogLevel::info, "app", "after");

  // 34 bytes of prefix, "head " and as many whole characters as leave room for the marker.
  std::string cut = "[2026-01-31][08:05:09][INFO][app] head ";
  for (int i = 0; i < 11; ++i) cut += "中";
  cut += " [record cut: 1240 bytes]\n";
  ASSERT_EQ(console.size(), 2u);
  EXPECT_EQ(console[0], cut);
  EXPECT_EQ(read_file(folder / "logs" / "Nolu Moxle_2026-01-31_08-05-09.log"), cut);
  EXPECT_EQ(read_file(log.file_path()), "[2026-01-31][08:05:09][INFO][app] after\n");
}

TEST_F(AppLogFolder, appends_to_the_file_of_an_earlier_run) {
  { AppLog(settings(kAppLogMaxFileSize)).write(LogLevel::info, "app", "first run"); }
  { AppLog(settings(kAppLogMaxFileSize)).write(LogLevel::info, "app", "second run"); }
  EXPECT_EQ(lines_of(read_file(folder / "logs" / "Nolu Moxle.log")).size(), 2u);
}

TEST_F(AppLogFolder, a_folder_that_cannot_be_made_still_leaves_the_console) {
  fs::create_directories(folder);
  std::ofstream(folder / "logs") << "a file where the folder should be";
  AppLog log(settings(kAppLogMaxFileSize));
  log.write(LogLevel::info, "app", "still here");
  log.write(LogLevel::info, "app", "and here");
  EXPECT_EQ(console.size(), 2u);
}

TEST_F(AppLogFolder, a_file_that_could_not_be_opened_is_tried_again_later) {
  fs::create_directories(folder);
  std::ofstream(folder / "logs") << "a file where the folder should be";
  AppLog log(settings(kAppLogMaxFileSize));
  log.write(LogLevel::info, "app", "lost to the file");
  fs::remove(folder / "logs");
  log.write(LogLevel::info, "app", "back in the file");
  EXPECT_EQ(read_file(folder / "logs" / "Nolu Moxle.log"),
            "[2026-01-31][08:05:09][INFO][app] back in the file\n");
}

// Runs `body` in a child process with its standard error caught: what it wrote there, then "console N"
// for the records the console got; "blocked" when it has not ended within 10 s.
std::string stderr_and_console_of(const std::function<void()>& body,
                                  const std::vector<std::string>& console) {
  return testing_support::run_in_child([&] {
    std::FILE* caught = std::tmpfile();
    ::dup2(::fileno(caught), STDERR_FILENO);
    body();
    std::string text(static_cast<std::size_t>(::lseek(STDERR_FILENO, 0, SEEK_END)), '\0');
    (void)!::pread(STDERR_FILENO, text.data(), text.size(), 0);
    return text + "console " + std::to_string(console.size());
  });
}

TEST_F(AppLogFolder, anything_but_a_regular_file_at_its_path_is_left_alone_and_said_once) {
  struct Row {
    const char* what;
    std::function<void(const fs::path& file)> make;
  };
  const Row rows[] = {
      // Without a reader a plain open for writing would wait for one for ever, on the main thread at start.
      {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); }},
      {"a folder", [](const fs::path& file) { fs::create_directory(file); }},
      {"a link to a file elsewhere",
       [this](const fs::path& file) { fs::create_symlink(folder / "elsewhere", file); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    fs::remove_all(folder);
    fs::create_directories(folder / "logs");
    std::ofstream(folder / "elsewhere") << "not a log\n";
    const fs::path file = folder / "logs" / "Nolu Moxle.log";
    row.make(file);
    const fs::file_type type = fs::symlink_status(file).type();
    const std::string answer = stderr_and_console_of(
        [this] {
          AppLog log(settings(kAppLogMaxFileSize));
          log.write(LogLevel::info, "app", "one");
          log.write(LogLevel::info, "app", "two");
        },
        console);
    EXPECT_EQ(answer, "[log] " + file.string() +
                          " is not a regular file: the log goes to standard output only\n" + "console 2");
    EXPECT_EQ(fs::symlink_status(file).type(), type);
    EXPECT_EQ(read_file(folder / "elsewhere"), "not a log\n");
  }
}

TEST_F(AppLogFolder, rotation_moves_aside_and_deletes_only_regular_files) {
  fs::create_directories(folder / "logs");
  // Named as moved-aside files, and older than those, but no files of the log.
  ASSERT_EQ(::mkfifo((folder / "logs" / "Nolu Moxle_2019-01-01_00-00-00.log").c_str(), 0600), 0);
  fs::create_directory(folder / "logs" / "Nolu Moxle_2019-06-01_00-00-00.log");
  for (const char* name : {"Nolu Moxle_2020-01-01_00-00-00.log", "Nolu Moxle_2021-01-01_00-00-00.log"})
    std::ofstream(folder / "logs" / name) << "old";
  std::ofstream(folder / "logs" / "Nolu Moxle.log") << std::string(90, 'x') << '\n';
  AppLog log(settings(100));
  log.write(LogLevel::info, "app", "fresh");
  EXPECT_EQ(names_in(folder / "logs"),
            (std::vector<std::string>{
                "Nolu Moxle.log", "Nolu Moxle_2019-01-01_00-00-00.log", "Nolu Moxle_2019-06-01_00-00-00.log",
                "Nolu Moxle_2021-01-01_00-00-00.log", "Nolu Moxle_2026-01-31_08-05-09.log"}));
  EXPECT_EQ(fs::symlink_status(folder / "logs" / "Nolu Moxle_2019-01-01_00-00-00.log").type(),
            fs::file_type::fifo);

  // The current file replaced by a FIFO while the log runs: the FIFO stays where it is.
  const fs::path file = log.file_path();
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  console.clear();
  const std::string answer = stderr_and_console_of(
      [&log] { log.write(LogLevel::info, "app", "past the limit " + std::string(40, 'y')); }, console);
  EXPECT_EQ(answer, "[log] " + file.string() +
                        " is not a regular file: the log goes to standard output only\n" + "console 1");
  EXPECT_EQ(fs::symlink_status(file).type(), fs::file_type::fifo);
  EXPECT_EQ(names_in(folder / "logs").size(), 5u);
}

TEST_F(AppLogFolder, lines_from_many_threads_stay_whole) {
  AppLogSettings s = settings(kAppLogMaxFileSize);
  s.clock = {};
  AppLog log(std::move(s));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&log, t] {
      for (int i = 0; i < 250; ++i)
        log.write(LogLevel::info, "thread", std::string(40, static_cast<char>('a' + t)));
    });
  }
  for (auto& thread : threads) thread.join();
  auto lines = lines_of(read_file(log.file_path()));
  ASSERT_EQ(lines.size(), 1000u);
  for (const auto& line : lines) {
    ASSERT_EQ(line.size(), std::string("[2026-01-31][08:05:09][INFO][thread] ").size() + 40) << line;
    char c = line.back();
    EXPECT_EQ(line.substr(line.size() - 40), std::string(40, c));
  }
  EXPECT_EQ(console.size(), 1000u);
}

TEST(AppLogFolderPath, is_the_logs_folder_under_the_identifier) {
  EXPECT_EQ(app_log_folder("/home/ana/.local/share", "com.fendral.nolumoxle.global"),
            fs::path("/home/ana/.local/share/com.fendral.nolumoxle.global/logs"));
  auto settings = program_log_settings("/data", "com.fendral.nolumoxle.cn", "Nolu Moxle");
  EXPECT_EQ(settings.max_file_size, 5'242'880u);
  EXPECT_EQ(settings.min_level, LogLevel::info);
  EXPECT_EQ(AppLog(settings).file_path(), fs::path("/data/com.fendral.nolumoxle.cn/logs/Nolu Moxle.log"));
}

}  // namespace
}  // namespace nolu
