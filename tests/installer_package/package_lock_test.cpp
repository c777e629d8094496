#include "package_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "installer_package/package_test_folder.h"
#include "lib/core/install_lock.h"

namespace nolu::package {
namespace {

using namespace test_support;

// The environment of one run: its runtime folder, home and temporary folder.
EnvLookup environment(const std::map<std::string, std::string>& variables) {
  return [variables](const std::string& name) -> std::optional<std::string> {
    auto found = variables.find(name);
    if (found == variables.end()) return std::nullopt;
    return found->second;
  };
}

TEST(PackageLock, HoldsTheShellsLockThroughItsDescriptorOrTakesItWhenFree) {
  TempFolder temp;
  fs::create_directory(temp.path / "runtime");
  fs::permissions(temp.path / "runtime", fs::perms::owner_all);
  auto folder = install_lock_folder(
      environment({{"XDG_RUNTIME_DIR", (temp.path / "runtime").string()}, {"TMPDIR", temp.path.string()}}),
      ::getuid());
  ASSERT_TRUE(folder);
  EXPECT_EQ(*folder, temp.path / "runtime");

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

TEST(PackageLock, EveryRunOfTheUserFindsOneFolderWhateverItsTemporaryFolder) {
  TempFolder temp;
  const fs::path runtime = temp.path / "runtime";
  const fs::path cache_folder = temp.path / "home" / ".cache" / "NoluMoxleInstaller";
  fs::create_directory(runtime);
  const struct {
    const char* name;
    fs::perms runtime_mode;
    std::optional<fs::path> expected;
  } cases[] = {
      {"a private runtime folder", fs::perms::owner_all, runtime},
      {"a runtime folder open to others", fs::perms(0755), cache_folder},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::permissions(runtime, c.runtime_mode);
    for (const char* tmpdir : {"/tmp", "/var/tmp/elsewhere"}) {
      auto folder = install_lock_folder(environment({{"XDG_RUNTIME_DIR", runtime.string()},
                                                     {"HOME", (temp.path / "home").string()},
                                                     {"TMPDIR", tmpdir}}),
                                        ::getuid());
      EXPECT_EQ(folder, c.expected) << tmpdir;
    }
  }
  EXPECT_EQ(fs::status(cache_folder).permissions(), fs::perms::owner_all);
  // Without a runtime folder, the cache folder named by its variable.
  EXPECT_EQ(
      install_lock_folder(environment({{"XDG_CACHE_HOME", (temp.path / "cache").string()}}), ::getuid()),
      temp.path / "cache" / "NoluMoxleInstaller");
}

TEST(PackageLock, RefusesAFolderThatIsALinkOrAnotherUsers) {
  TempFolder temp;
  fs::create_directories(temp.path / "cache");
  fs::create_directory(temp.path / "elsewhere", temp.path);
  fs::permissions(temp.path / "elsewhere", fs::perms::owner_all);
  fs::create_directory_symlink(temp.path / "elsewhere", temp.path / "runtime-link");
  fs::create_directory_symlink(temp.path / "elsewhere", temp.path / "cache" / "NoluMoxleInstaller");
  const EnvLookup env = environment({{"XDG_RUNTIME_DIR", (temp.path / "runtime-link").string()},
                                     {"XDG_CACHE_HOME", (temp.path / "cache").string()}});
  EXPECT_FALSE(install_lock_folder(env, ::getuid()));
  EXPECT_FALSE(install_lock_folder(environment({{"XDG_RUNTIME_DIR", (temp.path / "elsewhere").string()}}),
                                   ::getuid() + 1));
}

}  // namespace
}  // namespace nolu::package
