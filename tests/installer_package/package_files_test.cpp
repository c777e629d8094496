#include "package_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "installer_package/package_test_folder.h"

namespace nolu::package {
namespace {

using namespace test_support;

TEST(ReplaceFile, ReplacesALinkInsteadOfFollowingIt) {
  TempFolder temp;
  write_text(temp.path / "target", "keep me");
  fs::create_symlink(temp.path / "target", temp.path / "uninstall.exe");
  FolderFd folder(::open(temp.path.c_str(), O_RDONLY | O_DIRECTORY));

  ASSERT_TRUE(replace_file(folder.fd, "uninstall.exe", "new", 0755).ok());
  EXPECT_EQ(file_text(temp.path / "target"), "keep me");
  EXPECT_FALSE(fs::is_symlink(temp.path / "uninstall.exe"));
  EXPECT_EQ(file_text(temp.path / "uninstall.exe"), "new");
  EXPECT_EQ(temp_leftovers(temp.path), 0);
}

TEST(PutMainProgram, ReplacesTheOldProgramOrLeavesItWhole) {
  TempFolder temp;
  write_text(temp.path / "NoluMoxle.exe", "old");
  FolderFd folder(::open(temp.path.c_str(), O_RDONLY | O_DIRECTORY));

  ASSERT_TRUE(put_main_program(folder.fd, "NoluMoxle.exe", "new").ok());
  EXPECT_EQ(file_text(temp.path / "NoluMoxle.exe"), "new");
  EXPECT_EQ(fs::status(temp.path / "NoluMoxle.exe").permissions() & fs::perms::owner_exec,
            fs::perms::owner_exec);
  EXPECT_EQ(temp_leftovers(temp.path), 0);

  // A folder under the program's name cannot be replaced by a file: the
  // rename fails and what was there comes back.
  fs::remove(temp.path / "NoluMoxle.exe");
  fs::create_directory(temp.path / "NoluMoxle.exe");
  write_text(temp.path / "NoluMoxle.exe" / "inside", "x");
  EXPECT_FALSE(put_main_program(folder.fd, "NoluMoxle.exe", "newer").ok());
  EXPECT_EQ(file_text(temp.path / "NoluMoxle.exe" / "inside"), "x");
  EXPECT_EQ(temp_leftovers(temp.path), 0);
}

TEST(WriteProgressLine, HoldsOnlyTheLatestLine) {
  TempFolder temp;
  const std::string progress = (temp.path / "nsis-progress-1-2.status").string();
  write_progress_line(progress, "10|preparing");
  write_progress_line(progress, "15|preparing");
  EXPECT_EQ(file_text(progress), "15|preparing\r\n");
  write_progress_line("", "20|runtime");
  EXPECT_EQ(temp_leftovers(temp.path), 0);
}

}  // namespace
}  // namespace nolu::package
