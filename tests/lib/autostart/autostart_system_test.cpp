#include "lib/autostart/autostart_system.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "lib/core/child_program.h"
#include "lib/storage/temp_folder.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::TempFolder;
using testing_support::write_file;

constexpr std::chrono::seconds kGenerous{20};

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST(ChildProgram, captures_both_outputs_and_the_exit_code) {
  auto run = run_child_program("/bin/sh", {"-c", "printf 'to out'; printf 'to err' >&2; exit 3"}, kGenerous);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run.value().exit_code, 3);
  EXPECT_EQ(run.value().out, "to out");
  EXPECT_EQ(run.value().err, "to err");
}

TEST(ChildProgram, a_missing_program_answers_the_system_text) {
  auto run = run_child_program("/nonexistent/schtasks", {}, kGenerous);
  ASSERT_FALSE(run);
  EXPECT_EQ(run.error(), "No such file or directory");
}

TEST(ChildProgram, a_program_past_its_limit_is_killed_even_with_its_outputs_closed) {
  for (const char* script : {"sleep 30", "exec >&- 2>&-; sleep 30"}) {
    auto run = run_child_program("/bin/sh", {"-c", script}, std::chrono::milliseconds(300));
    ASSERT_FALSE(run) << script;
    EXPECT_EQ(run.error(), "timed out") << script;
  }
}

TEST(ChildProgram, the_child_gets_none_of_our_descriptors_and_no_input) {
  const int leaked = ::open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
  ASSERT_GE(leaked, 0);
  ASSERT_GE(::dup2(leaked, 57), 0);
  auto run = run_child_program("/bin/sh", {"-c", "ls /proc/self/fd; cat"}, kGenerous);
  ::close(57);
  ::close(leaked);
  ASSERT_TRUE(run) << run.error();
  EXPECT_EQ(run.value().out.find("57"), std::string::npos) << run.value().out;
  EXPECT_EQ(run.value().exit_code, 0);
}

TEST(PrivateTaskFile, is_written_exclusive_in_a_folder_of_ours_alone) {
  TempFolder temp;
  const fs::path folder = private_temp_folder_path(temp.path().c_str(), ::getuid());
  EXPECT_EQ(folder, temp / ("nolumoxle-" + std::to_string(::getuid())));
  auto file = write_private_task_file(folder, "first", 42);
  ASSERT_TRUE(file) << file.error();
  EXPECT_EQ(file.value(), folder / "nolumoxle-elevated-autostart-42.xml");
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(file.value()), 0600u);
  EXPECT_EQ(read_file(file.value()), "first");

  // A file left by an earlier run with that id, or a link planted there, is replaced, never followed.
  write_file(temp / "victim", "keep");
  fs::remove(file.value());
  fs::create_symlink(temp / "victim", file.value());
  auto again = write_private_task_file(folder, "second", 42);
  ASSERT_TRUE(again) << again.error();
  EXPECT_EQ(read_file(again.value()), "second");
  EXPECT_EQ(read_file(temp / "victim"), "keep");
}

TEST(PrivateTaskFile, a_folder_that_is_a_link_or_open_to_others_is_refused) {
  TempFolder temp;
  fs::create_directories(temp / "elsewhere");
  const fs::path linked = temp / "linked";
  fs::create_symlink(temp / "elsewhere", linked);
  EXPECT_FALSE(write_private_task_file(linked, "x", 1));
  EXPECT_TRUE(fs::is_empty(temp / "elsewhere"));

  const fs::path open = temp / "open";
  fs::create_directories(open);
  ::chmod(open.c_str(), 0755);
  EXPECT_FALSE(write_private_task_file(open, "x", 1));
  EXPECT_TRUE(fs::is_empty(open));
}

TEST(RunningExecutable, is_recorded_once_at_start) {
  EXPECT_FALSE(executable_recorded_at_start());
  record_executable_at_start();
  auto recorded = executable_recorded_at_start();
  ASSERT_TRUE(recorded) << recorded.error();
  EXPECT_EQ(recorded.value(), fs::canonical("/proc/self/exe"));
  EXPECT_TRUE(recorded.value().is_absolute());
}

}  // namespace
}  // namespace nolu
