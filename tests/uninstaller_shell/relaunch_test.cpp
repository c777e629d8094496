// The launcher's copy: the program and its tools in a private folder, never
// through a link, and never over a copy that is running.
#include "uninstaller_shell/relaunch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>

#include <gtest/gtest.h>

namespace nolu::uninstaller_shell {
namespace {

namespace fs = std::filesystem;

class Relaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("nolu-relaunch-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "install");
    fs::copy_file("/bin/sleep", root / "install/uninstall.exe");
    for (const char* tool : {"reg", "schtasks"}) std::ofstream(root / "install" / tool) << tool;
  }
  void TearDown() override { fs::remove_all(root); }

  fs::path root;
};

TEST_F(Relaunch, CopiesTheProgramAndToolsIntoAPrivateFolder) {
  auto copy = copy_for_relaunch(root / "install/uninstall.exe", root / "uninstaller-shell", ::getuid());
  ASSERT_TRUE(copy.ok()) << copy.error();
  EXPECT_EQ(copy.value(), root / "uninstaller-shell/NoluMoxleUninstaller.exe");
  EXPECT_EQ(fs::file_size(copy.value()), fs::file_size("/bin/sleep"));
  EXPECT_EQ(fs::status(root / "uninstaller-shell").permissions(), fs::perms::owner_all);
  EXPECT_EQ(fs::status(copy.value()).permissions(), fs::perms::owner_all);
  std::ifstream reg(root / "uninstaller-shell/reg");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(reg), {}), "reg");
  // Again over the previous copy: replaced in place.
  EXPECT_TRUE(copy_for_relaunch(root / "install/uninstall.exe", root / "uninstaller-shell", ::getuid()).ok());
}

TEST_F(Relaunch, LinksAreNeverFollowed) {
  fs::create_directories(root / "elsewhere");
  fs::create_directory_symlink(root / "elsewhere", root / "uninstaller-shell");
  EXPECT_FALSE(
      copy_for_relaunch(root / "install/uninstall.exe", root / "uninstaller-shell", ::getuid()).ok());
  fs::remove(root / "uninstaller-shell");

  fs::create_directories(root / "uninstaller-shell");
  std::ofstream(root / "victim") << "keep";
  fs::create_symlink(root / "victim", root / "uninstaller-shell/NoluMoxleUninstaller.exe");
  EXPECT_FALSE(
      copy_for_relaunch(root / "install/uninstall.exe", root / "uninstaller-shell", ::getuid()).ok());
  EXPECT_EQ(fs::file_size(root / "victim"), 4u);
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

TEST_F(Relaunch, ARunningCopyRefusesTheWriteAndTheStartedCopyGetsItsArguments) {
  auto copy = copy_for_relaunch(root / "install/uninstall.exe", root / "uninstaller-shell", ::getuid());
  ASSERT_TRUE(copy.ok());
  auto started = start_detached(copy.value(), {"30"});
  ASSERT_TRUE(started.ok()) << started.error();
  const auto again =
      copy_for_relaunch(root / "install/uninstall.exe", root / "uninstaller-shell", ::getuid());
  ::kill(started.value(), SIGKILL);
  ::waitpid(started.value(), nullptr, 0);
  ASSERT_FALSE(again.ok());
  EXPECT_NE(again.error().find("os error 26"), std::string::npos) << again.error();  // ETXTBSY

  EXPECT_FALSE(start_detached(root / "missing", {}).ok());
}

}  // namespace
}  // namespace nolu::uninstaller_shell
