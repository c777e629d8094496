// The shells' debug logs: the line form on a set clock, the private temporary
// folder, and what a hijacked folder or file costs (only the line).
#include "setup_shells/debug_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "setup_shells/shell_log_fixture.h"

namespace nolu::setup_shells {
namespace {

namespace fs = std::filesystem;
using testing_support::ShellLogFixture;

std::chrono::system_clock::time_point utc(int year, unsigned month, unsigned day, int hours) {
  using namespace std::chrono;
  return sys_days{std::chrono::year{year} / month / day} + std::chrono::hours{hours};
}

TEST(DebugLogLine, TimeIsCountedIn100NanosecondIntervalsSince1601) {
  EXPECT_EQ(debug_log_line("installer shell process started", utc(2026, 12, 14, 18)),
            "SystemTime { intervals: 134417448000000000 } installer shell process started\n");
  EXPECT_EQ(system_time_text(std::chrono::system_clock::time_point{}),
            "SystemTime { intervals: 116444736000000000 }");
  EXPECT_EQ(system_time_text(utc(2026, 12, 14, 18) + std::chrono::microseconds(1)),
            "SystemTime { intervals: 134417448000000010 }");
}

using DebugLog = ShellLogFixture;

TEST_F(DebugLog, FirstLineCreatesAPrivateFolderAndLaterLinesAppend) {
  write_installer_debug_log("installer shell process started");
  write_installer_debug_log("two\nlines");
  write_uninstaller_debug_log("graceful exit");
  struct stat info {};
  ASSERT_EQ(::lstat(folder().c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(messages("installer-shell-debug.log"), "installer shell process started\ntwo\nlines\n");
  EXPECT_EQ(messages("uninstaller-shell-debug.log"), "graceful exit\n");
  EXPECT_EQ(log("installer-shell-debug.log").rfind("SystemTime { intervals: ", 0), 0u);
}

TEST_F(DebugLog, AFolderOfOursThatOthersMayEnterIsClosed) {
  fs::create_directories(folder());
  ::chmod(folder().c_str(), 0777);
  write_installer_debug_log("line");
  struct stat info {};
  ASSERT_EQ(::lstat(folder().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  EXPECT_EQ(messages("installer-shell-debug.log"), "line\n");
}

TEST_F(DebugLog, ALinkInPlaceOfTheFolderCostsOnlyTheLine) {
  const fs::path elsewhere = root_ / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, folder());
  write_installer_debug_log("lost");
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_TRUE(fs::is_symlink(folder()));
}

TEST_F(DebugLog, ALinkInPlaceOfTheFileCostsOnlyTheLine) {
  fs::create_directories(folder());
  ::chmod(folder().c_str(), 0700);
  const fs::path target = root_ / "target.txt";
  std::ofstream(target) << "untouched";
  fs::create_symlink(target, folder() / "installer-shell-debug.log");
  write_installer_debug_log("lost");
  std::ifstream in(target);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched");
  write_uninstaller_debug_log("kept");
  EXPECT_EQ(messages("uninstaller-shell-debug.log"), "kept\n");
}

TEST_F(DebugLog, AFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
  fs::create_directories(folder());
  ASSERT_EQ(::chown(folder().c_str(), 65534, 65534), 0);
  auto refused = installer_temp_folder(process_environment(), ::getuid());
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("belongs to another user"), std::string::npos);
  write_installer_debug_log("lost");
  EXPECT_FALSE(fs::exists(folder() / "installer-shell-debug.log"));
}

TEST_F(DebugLog, AFileThatIsNoLogIsRefused) {
  fs::create_directories(folder() / "installer-shell-debug.log");
  ::chmod(folder().c_str(), 0700);
  EXPECT_FALSE(append_to_shell_log(folder(), "installer-shell-debug.log", "x\n", ::getuid()).ok());
  ASSERT_EQ(::mkfifo((folder() / "fifo.log").c_str(), 0600), 0);
  EXPECT_FALSE(append_to_shell_log(folder(), "fifo.log", "x\n", ::getuid()).ok());
}

}  // namespace
}  // namespace nolu::setup_shells
