#include "installer_shell/install_path_checks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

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

TEST(CheckInstallPathSafety, ResolvesExistingLinks) {
  TempRoot root;
  fs::create_directory(root.path / "apps");
  fs::create_directory_symlink("/", root.path / "to-root");
  fs::create_directory_symlink(root.path / "apps", root.path / "to-apps");
  fs::create_directory_symlink(root.path / "to-root", root.path / "to-link-to-root");

  EXPECT_EQ(outcome(check_install_path_safety(root.path / "to-root")), "INSTALL_PATH_ROOT");
  EXPECT_EQ(outcome(check_install_path_safety(root.path / "to-link-to-root")), "INSTALL_PATH_ROOT");
  EXPECT_EQ(outcome(check_install_path_safety(root.path / "to-root" / ".")), "INSTALL_PATH_ROOT");
  EXPECT_EQ(outcome(check_install_path_safety(root.path / "to-apps")), "ok");
  EXPECT_EQ(outcome(check_install_path_safety(root.path / "to-root" / "new")), "ok") << "not there yet";
  EXPECT_EQ(outcome(check_install_path_safety("apps/x")), "INSTALL_PATH_NOT_ABSOLUTE");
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

}  // namespace
}  // namespace nolu::installer_shell
