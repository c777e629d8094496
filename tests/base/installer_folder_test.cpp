#include "base/installer_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

namespace nolu {
namespace {

namespace fs = std::filesystem;

class InstallerFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/installer-folder-XXXXXX";
    base_ = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(base_); }
  fs::path folder() const { return base_ / "tmp" / ("NoluMoxleInstaller-" + std::to_string(::getuid())); }
  Result<fs::path> claim() const { return installer_temp_folder((base_ / "tmp").string(), ::getuid()); }

  fs::path base_;
};

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST_F(InstallerFolder, IsMadePrivateUnderTheTemporaryFolderWithItsParents) {
  auto made = claim();
  ASSERT_TRUE(made) << made.error();
  EXPECT_EQ(made.value(), folder());
  EXPECT_EQ(mode_of(folder()), 0700u);
}

TEST_F(InstallerFolder, AnOpenFolderOfOursIsClosedToOthers) {
  fs::create_directories(folder());
  ASSERT_EQ(::chmod(folder().c_str(), 0777), 0);
  ASSERT_TRUE(claim());
  EXPECT_EQ(mode_of(folder()), 0700u);
}

TEST_F(InstallerFolder, RefusesWhatIsNoFolderOfOursAndLeavesItAsItIs) {
  fs::create_directories(base_ / "tmp");
  fs::create_directory(base_ / "elsewhere");
  ::chmod((base_ / "elsewhere").c_str(), 0755);
  fs::create_directory_symlink(base_ / "elsewhere", folder());
  auto through_link = claim();
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error(), folder().string() + " is a link");
  EXPECT_EQ(mode_of(base_ / "elsewhere"), 0755u);

  fs::remove(folder());
  std::ofstream(folder()) << "a file";
  auto file = claim();
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error(), folder().string() + " is not a folder");
}

}  // namespace
}  // namespace nolu
