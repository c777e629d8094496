#include "package_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "installer_package/package_test_folder.h"
#include "lib/core/install_lock.h"

namespace nolu::package {
namespace {

using namespace test_support;

TEST(PackageLock, HoldsTheShellsLockThroughItsDescriptorOrTakesItWhenFree) {
  TempFolder temp;
  auto folder = install_lock_folder(temp.path.string(), ::getuid());
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, temp.path / ("NoluMoxleInstaller-" + std::to_string(::getuid())));

  const int shell = take_install_lock(*folder);
  ASSERT_GE(shell, 0);
  EXPECT_EQ(hold_install_lock(*folder, -1), -1) << "another run holds it";
  const int passed = ::dup(shell);
  EXPECT_EQ(hold_install_lock(*folder, passed), passed) << "the shell's own lock, passed on";
  ::close(shell);
  EXPECT_EQ(take_install_lock(*folder), -1) << "the package keeps it after the shell has gone";
  ::close(passed);

  const int fresh = hold_install_lock(*folder, -1);
  EXPECT_GE(fresh, 0) << "nobody holds it";
  ::close(fresh);
}

TEST(PackageLock, RefusesAFolderThatIsALinkOrAnotherUsers) {
  TempFolder temp;
  const std::string name = "NoluMoxleInstaller-" + std::to_string(::getuid());
  fs::create_directory(temp.path / "elsewhere");
  fs::create_directory_symlink(temp.path / "elsewhere", temp.path / name);
  EXPECT_FALSE(install_lock_folder(temp.path.string(), ::getuid()));
  EXPECT_FALSE(install_lock_folder(temp.path.string(), ::getuid() + 1));
}

}  // namespace
}  // namespace nolu::package
