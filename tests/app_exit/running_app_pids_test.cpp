#include "app_exit/running_app_pids.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app_exit/test_programs.h"

namespace nolu::app_exit {
namespace {

namespace fs = std::filesystem;
using test_support::TestPrograms;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

std::vector<pid_t> pids_of(const fs::path& folder, const ProcessScan& scan = {}) {
  auto pids = find_running_app_pids(folder, scan);
  EXPECT_TRUE(pids.ok()) << (pids.ok() ? "" : pids.error());
  return pids.ok() ? pids.value() : std::vector<pid_t>{};
}

TEST(FindRunningAppPids, ListsEveryProcessOfTheFolderAndNoOther) {
  TestPrograms programs;
  const fs::path mine = programs.folder("mine");
  const fs::path other = programs.folder("other");
  const pid_t first = programs.start(mine / kAppImageName);
  const pid_t second = programs.start(mine / kAppImageName);
  const pid_t elsewhere = programs.start(other / kAppImageName);

  EXPECT_THAT(pids_of(mine), UnorderedElementsAre(first, second));
  EXPECT_THAT(pids_of(other), ElementsAre(elsewhere));
}

TEST(FindRunningAppPids, MatchesTheFileWhateverPathReachesIt) {
  TestPrograms programs;
  const fs::path mine = programs.folder("mine");
  fs::create_directory_symlink(mine, programs.root / "link");
  const pid_t through_link = programs.start(programs.root / "link" / kAppImageName);
  EXPECT_THAT(pids_of(mine), ElementsAre(through_link));
  EXPECT_THAT(pids_of(programs.root / "link"), ElementsAre(through_link));
}

TEST(FindRunningAppPids, IsEmptyWithoutTheProgramFile) {
  TestPrograms programs;
  const fs::path mine = programs.folder("mine");
  programs.start(mine / kAppImageName);
  fs::remove(mine / kAppImageName);
  EXPECT_THAT(pids_of(mine), IsEmpty()) << "a running program whose file is gone";

  fs::create_directory(mine / kAppImageName);
  EXPECT_THAT(pids_of(mine), IsEmpty()) << "a folder under the program's name";
  EXPECT_THAT(pids_of(programs.root / "missing"), IsEmpty());
}

TEST(FindRunningAppPids, LeavesOutProcessesOfOtherUsers) {
  TestPrograms programs;
  const fs::path mine = programs.folder("mine");
  const pid_t pid = programs.start(mine / kAppImageName);
  EXPECT_THAT(pids_of(mine, {.uid = ::getuid() + 1}), IsEmpty());
  EXPECT_THAT(pids_of(mine), ElementsAre(pid));
}

TEST(FindRunningAppPids, LeavesOutAnotherUsersRealProcess) {
  if (::getuid() != 0) GTEST_SKIP() << "starting a process as another user needs root";
  TestPrograms programs;
  const fs::path mine = programs.folder("mine");
  const pid_t pid = programs.start(mine / kAppImageName, {.as_user = 65534});
  EXPECT_THAT(pids_of(mine), IsEmpty());
  EXPECT_THAT(pids_of(mine, {.uid = 65534}), ElementsAre(pid)) << "the same process, seen as its owner";
}

TEST(FindRunningAppPids, ReportsTheFailuresItCannotGoPast) {
  TestPrograms programs;
  const fs::path mine = programs.folder("mine");
  auto no_table = find_running_app_pids(mine, {.proc_root = programs.root / "no-proc"});
  ASSERT_FALSE(no_table.ok());
  EXPECT_EQ(no_table.error().rfind("无法检查运行中的程序：", 0), 0u) << no_table.error();
  EXPECT_NE(no_table.error().find("(os error 2)"), std::string::npos) << no_table.error();

  fs::create_symlink("loop", programs.root / "loop");
  auto looped = find_running_app_pids(programs.root / "loop");
  ASSERT_FALSE(looped.ok());
  EXPECT_EQ(looped.error().rfind("无法检查主程序路径：", 0), 0u) << looped.error();
}

}  // namespace
}  // namespace nolu::app_exit
