#include "installer_shell/install_path_checks.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace nolu::installer_shell {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

std::string outcome(const Status& status) { return status.ok() ? "ok" : status.error(); }

struct TempRoot {
  fs::path path;
  TempRoot() {
    std::string pattern = (fs::temp_directory_path() / "nolu-path-checks-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempRoot() { fs::remove_all(path); }
};

TEST(ValidateInstallPath, RefusesTextsInTheOrderOfTheChecks) {
  const struct {
    std::string text;
    const char* expected;
  } cases[] = {
      {"", "INSTALL_PATH_INVALID"},
      {" \t\u3000", "INSTALL_PATH_INVALID"},
      {"opt/NoluMoxle", "INSTALL_PATH_INVALID"},
      {" /opt/NoluMoxle", "INSTALL_PATH_INVALID"},
      {"rel\"ative", "INSTALL_PATH_INVALID"},
      {"\0"s, "INSTALL_PATH_INVALID"},
      {"/opt/a\"b", "INSTALL_PATH_UNSUPPORTED_CHARACTERS"},
      {"/opt/a\0b"s, "INSTALL_PATH_UNSUPPORTED_CHARACTERS"},
      {"/opt/line\nbreak", "INSTALL_PATH_UNSUPPORTED_CHARACTERS"},
      {"/opt/Nolu\tMoxle", "INSTALL_PATH_UNSUPPORTED_CHARACTERS"},
      {"/opt/escape\x1b[0m", "INSTALL_PATH_UNSUPPORTED_CHARACTERS"},
      {"/opt/del\x7f", "INSTALL_PATH_UNSUPPORTED_CHARACTERS"},
      {"/opt/a/../b", "INSTALL_PATH_PARENT_REFERENCE"},
      {"/opt/a/..", "INSTALL_PATH_PARENT_REFERENCE"},
      {"/", "INSTALL_PATH_ROOT"},
      {"//", "INSTALL_PATH_ROOT"},
      {"/./", "INSTALL_PATH_ROOT"},
      {"/opt/./not-there-yet/x", "ok"},
      {"/opt/Nolu Moxle ", "ok"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(outcome(validate_install_path(c.text)), c.expected) << '"' << c.text << '"';
}

TEST(ValidateInstallPath, RefusesFoldersOtherUsersCanWrite) {
  TempRoot root;
  const struct {
    const char* path;
    mode_t parent_mode;
    mode_t folder_mode;
    const char* expected;
  } cases[] = {
      {"shared/apps", 0755, 0755, "ok"},
      {"shared/apps", 0755, 0777, "INSTALL_PATH_INVALID"},   // anyone may add `reg` to it
      {"shared/apps", 0755, 01777, "INSTALL_PATH_INVALID"},  // sticky, but still open to new entries
      {"shared/apps", 0777, 0755, "INSTALL_PATH_INVALID"},   // the folder itself may be swapped
      {"shared/apps", 01777, 0755, "ok"},                    // like a folder of one's own in /tmp
      {"shared/new", 01777, 0, "ok"},                        // not there yet: made by the install
      {"shared", 0777, 0, "INSTALL_PATH_INVALID"},           // the install folder is the shared one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.parent_mode) + " " +
                 std::to_string(c.folder_mode));
    fs::create_directories(root.path / "shared");
    if (c.folder_mode != 0) {
      fs::create_directories(root.path / c.path);
      ASSERT_EQ(::chmod((root.path / c.path).c_str(), c.folder_mode), 0);
    }
    ASSERT_EQ(::chmod((root.path / "shared").c_str(), c.parent_mode), 0);
    EXPECT_EQ(outcome(validate_install_path((root.path / c.path).string())), c.expected);
    // Through a link the folder it leads to is judged.
    fs::create_directory_symlink(root.path / c.path, root.path / "link");
    if (c.folder_mode != 0)
      EXPECT_EQ(outcome(validate_install_path((root.path / "link").string())), c.expected);
    fs::remove(root.path / "link");
    fs::remove_all(root.path / "shared");
  }
}

TEST(InspectInstallDirectory, FindsTheFirstInstalledFile) {
  TempRoot root;
  const fs::path folder = root.path / "Nolu Moxle";
  fs::create_directory(folder);
  auto inspect = [&] {
    auto answer = inspect_install_directory(folder.string());
    EXPECT_TRUE(answer.ok());
    return answer.ok() && answer.value();
  };

  EXPECT_FALSE(inspect()) << "empty folder";
  fs::create_directory(folder / "uninstall.exe");
  EXPECT_FALSE(inspect()) << "a folder under a program's name";
  std::ofstream(root.path / "elsewhere") << "x";
  fs::create_symlink(root.path / "elsewhere", folder / "Nolu Moxle.exe");
  EXPECT_TRUE(inspect()) << "a link to a file counts";

  EXPECT_FALSE(inspect_install_directory((root.path / "missing").string()).value());
  EXPECT_EQ(inspect_install_directory("/opt/../x").error(), "INSTALL_PATH_PARENT_REFERENCE");
}

TEST(InspectInstallDirectory, CountsFilesNamedLikeTheToolsTheInstallWrites) {
  // The install puts its own `reg` and `schtasks` in the folder: a file of
  // the user's under either name would be replaced, so the user is asked first.
  for (const char* name : {"reg", "schtasks"}) {
    TempRoot root;
    std::ofstream(root.path / name) << "#!/bin/sh\necho the user's own\n";
    auto answer = inspect_install_directory(root.path.string());
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer.value()) << name;
  }
  TempRoot root;
  std::ofstream(root.path / "notes.txt") << "x";
  fs::create_directory(root.path / "reg");
  EXPECT_FALSE(inspect_install_directory(root.path.string()).value()) << "nothing the install replaces";
}

}  // namespace
}  // namespace nolu::installer_shell
