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

TEST(ReplaceFile, ReplacesTheOldProgramOrLeavesItWhole) {
  TempFolder temp;
  write_text(temp.path / "NoluMoxle.exe", "old");
  FolderFd folder(::open(temp.path.c_str(), O_RDONLY | O_DIRECTORY));

  ASSERT_TRUE(replace_file(folder.fd, "NoluMoxle.exe", "new", 0755).ok());
  EXPECT_EQ(file_text(temp.path / "NoluMoxle.exe"), "new");
  EXPECT_EQ(fs::status(temp.path / "NoluMoxle.exe").permissions() & fs::perms::owner_exec,
            fs::perms::owner_exec);
  EXPECT_EQ(temp_leftovers(temp.path), 0);

  // A folder under the program's name cannot be replaced by a file: the
  // rename fails and what was there comes back.
  fs::remove(temp.path / "NoluMoxle.exe");
  fs::create_directory(temp.path / "NoluMoxle.exe");
  write_text(temp.path / "NoluMoxle.exe" / "inside", "x");
  EXPECT_FALSE(replace_file(folder.fd, "NoluMoxle.exe", "newer", 0755).ok());
  EXPECT_EQ(file_text(temp.path / "NoluMoxle.exe" / "inside"), "x");
  EXPECT_EQ(temp_leftovers(temp.path), 0);
}

TEST(SweepTempFiles, RemovesOnlyTheUsersOwnLeftoversOfThePattern) {
  TempFolder temp;
  for (const char* name : {".nolu-install-a1B2c3.tmp", ".nolu-install-zzzzzz.tmp"})
    write_text(temp.path / name, "x");
  for (const char* name : {".nolu-install-short.tmp", ".nolu-install-a1B2c3.tmp.keep", "NoluMoxle.exe"})
    write_text(temp.path / name, "kept");
  fs::create_directory(temp.path / ".nolu-install-folder.tmp");
  fs::create_symlink("/etc/passwd", temp.path / ".nolu-install-linked.tmp");
  FolderFd folder(::open(temp.path.c_str(), O_RDONLY | O_DIRECTORY));

  sweep_temp_files(folder.fd, ::getuid() + 1);
  EXPECT_TRUE(fs::exists(temp.path / ".nolu-install-a1B2c3.tmp")) << "another user's file is not touched";
  sweep_temp_files(folder.fd, ::getuid());
  EXPECT_FALSE(fs::exists(temp.path / ".nolu-install-a1B2c3.tmp"));
  EXPECT_FALSE(fs::exists(temp.path / ".nolu-install-zzzzzz.tmp"));
  for (const char* name : {".nolu-install-short.tmp", ".nolu-install-a1B2c3.tmp.keep", "NoluMoxle.exe"})
    EXPECT_EQ(file_text(temp.path / name), "kept") << name;
  EXPECT_TRUE(fs::is_directory(temp.path / ".nolu-install-folder.tmp"));
  EXPECT_TRUE(fs::is_symlink(temp.path / ".nolu-install-linked.tmp"));
}

// A killed run's committed set is finished from its record, and the record
// moves nothing but its own temporary files to names inside the folder.
TEST(SweepTempFiles, FinishesTheSetARecordNames) {
  TempFolder temp;
  const fs::path folder_path = temp.path / "apps";
  fs::create_directories(folder_path);
  write_text(folder_path / "reg", "old reg");
  write_text(folder_path / "schtasks", "new schtasks");  // renamed before the kill
  write_text(folder_path / ".nolu-install-a1B2c3.tmp", "new reg");
  write_text(folder_path / ".nolu-install-d4E5f6.tmp", "stray");
  write_text(folder_path / "notes.txt", "the user's");
  write_text(folder_path / std::string(kSetRecordName),
             ".nolu-install-a1B2c3.tmp reg\n"
             ".nolu-install-x9Y8z7.tmp schtasks\n"    // already in place
             ".nolu-install-d4E5f6.tmp ../outside\n"  // no name of the folder
             "notes.txt NoluMoxle.exe\n"              // not a temporary file
             "no-blank-here\n");
  FolderFd folder(::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY));

  sweep_temp_files(folder.fd, ::getuid());
  EXPECT_EQ(file_text(folder_path / "reg"), "new reg");
  EXPECT_EQ(file_text(folder_path / "schtasks"), "new schtasks");
  EXPECT_EQ(file_text(folder_path / "notes.txt"), "the user's");
  EXPECT_FALSE(fs::exists(folder_path / "NoluMoxle.exe"));
  EXPECT_FALSE(fs::exists(temp.path / "outside"));
  EXPECT_EQ(temp_leftovers(folder_path), 0) << "the record and the stray file go";
}

TEST(ReplaceFiles, PutsNoneInPlaceWhenOneNameIsAFolder) {
  TempFolder temp;
  write_text(temp.path / "NoluMoxle.exe", "old");
  fs::create_directory(temp.path / "reg");
  FolderFd folder(::open(temp.path.c_str(), O_RDONLY | O_DIRECTORY));

  EXPECT_FALSE(replace_files(folder.fd, {{"NoluMoxle.exe", "new"}, {"reg", "new reg"}}, 0755).ok());
  EXPECT_EQ(file_text(temp.path / "NoluMoxle.exe"), "old");
  EXPECT_TRUE(fs::is_directory(temp.path / "reg"));
  EXPECT_EQ(temp_leftovers(temp.path), 0);

  fs::remove(temp.path / "reg");
  ASSERT_TRUE(replace_files(folder.fd, {{"NoluMoxle.exe", "new"}, {"reg", "new reg"}}, 0755).ok());
  EXPECT_EQ(file_text(temp.path / "NoluMoxle.exe"), "new");
  EXPECT_EQ(file_text(temp.path / "reg"), "new reg");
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
