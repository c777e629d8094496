#include "setup_shells/install_path_safety.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "lib/storage/temp_folder.h"

namespace nolu::setup_shells {
namespace {

namespace fs = std::filesystem;

std::string outcome(const Status& status) { return status.ok() ? "ok" : status.error(); }

TEST(CheckInstallPathSafety, ResolvesExistingLinks) {
  testing_support::TempFolder root;
  fs::create_directory(root / "apps");
  fs::create_directory_symlink("/", root / "to-root");
  fs::create_directory_symlink(root / "apps", root / "to-apps");
  fs::create_directory_symlink(root / "to-root", root / "to-link-to-root");

  EXPECT_EQ(outcome(check_install_path_safety(root / "to-root")), "INSTALL_PATH_ROOT");
  EXPECT_EQ(outcome(check_install_path_safety(root / "to-link-to-root")), "INSTALL_PATH_ROOT");
  EXPECT_EQ(outcome(check_install_path_safety(root / "to-root" / ".")), "INSTALL_PATH_ROOT");
  EXPECT_EQ(outcome(check_install_path_safety(root / "to-apps")), "ok");
  EXPECT_EQ(outcome(check_install_path_safety(root / "to-root" / "new")), "ok") << "not there yet";
  EXPECT_EQ(outcome(check_install_path_safety("apps/x")), "INSTALL_PATH_NOT_ABSOLUTE");
}

}  // namespace
}  // namespace nolu::setup_shells
