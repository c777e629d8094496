// The removal on temporary trees: what goes, what stays, and what stops it.
#include "uninstaller_shell/removal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace nolu::uninstaller_shell {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

class Removal : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("nolu-removal-" + std::to_string(::getpid()) + "-" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root);
    install = root / "Nolu Moxle";
    for (const char* name : {"NoluMoxle.exe", "uninstall.exe", "reg", "schtasks", ".nolu-install-4f2a9c.tmp"})
      write_file(install / name);
    env = {{"USERPROFILE", (root / "home").string()},
           {"APPDATA", (root / "config").string()},
           {"LOCALAPPDATA", (root / "data").string()}};
    write_file(root / "home/Desktop/Nolu Moxle.desktop");
    write_file(root / "data/applications/NoluMoxleGlobal/Nolu Moxle.desktop");
    write_file(root / "data/applications/NoluMoxle/Nolu Moxle.desktop");
    for (const char* edition : {"com.fendral.nolumoxle.global", "com.fendral.nolumoxle.cn"}) {
      write_file(root / "config" / edition / "ui-locale.txt");
      write_file(root / "data" / edition / "stats.json");
    }
  }
  void TearDown() override { fs::remove_all(root); }

  RemovalServices services() {
    RemovalServices s;
    s.find_running_app_pids = [this](const fs::path& folder) -> Result<std::vector<int>> {
      scanned.push_back(folder);
      if (scan_error) return Error{*scan_error};
      return running;
    };
    s.sleep = [this](std::chrono::milliseconds pause) { pauses.push_back(pause); };
    s.unlink_entry = [this](int folder_fd, const char* name, int flags) {
      ++unlink_calls[name];
      if (resisting.contains(name)) {
        errno = EBUSY;
        return -1;
      }
      return ::unlinkat(folder_fd, name, flags);
    };
    s.run_tool = [this](const ToolRun& run) { tools.push_back(run); };
    s.env = [this](const std::string& name) -> std::optional<std::string> {
      auto found = env.find(name);
      if (found == env.end()) return std::nullopt;
      return found->second;
    };
    s.debug_log = [this](std::string_view line) { logged.emplace_back(line); };
    s.data_identifier = "com.fendral.nolumoxle.global";
    return s;
  }

  Status remove(bool erase = false) { return remove_installation(install, erase, services()); }

  // Nothing at all was touched: the folder, the desktop entry and no tool run.
  void expect_untouched() {
    EXPECT_TRUE(fs::exists(install / "NoluMoxle.exe"));
    EXPECT_TRUE(fs::exists(root / "home/Desktop/Nolu Moxle.desktop"));
    EXPECT_TRUE(fs::exists(root / "data/applications/NoluMoxle"));
    EXPECT_TRUE(tools.empty());
  }

  fs::path root, install;
  std::map<std::string, std::string> env;
  std::vector<int> running;
  std::optional<std::string> scan_error;
  std::set<std::string> resisting;
  std::map<std::string, int> unlink_calls;
  std::vector<fs::path> scanned;
  std::vector<std::chrono::milliseconds> pauses;
  std::vector<ToolRun> tools;
  std::vector<std::string> logged;
};

TEST_F(Removal, AWholeInstallationGoesWithItsPlacesAndTools) {
  ASSERT_TRUE(remove().ok());
  EXPECT_FALSE(fs::exists(install));
  EXPECT_FALSE(fs::exists(root / "home/Desktop/Nolu Moxle.desktop"));
  EXPECT_FALSE(fs::exists(root / "data/applications/NoluMoxle"));
  EXPECT_FALSE(fs::exists(root / "data/applications/NoluMoxleGlobal"));
  EXPECT_TRUE(fs::exists(root / "config/com.fendral.nolumoxle.global/ui-locale.txt"));
  EXPECT_TRUE(fs::exists(root / "data/com.fendral.nolumoxle.global/stats.json"));
  ASSERT_EQ(tools.size(), 8u);
  EXPECT_EQ(tools[5].program, "reg");
  EXPECT_EQ(tools[5].args,
            (std::vector<std::string>{"delete", R"(HKCU\Software\Microsoft\Windows\CurrentVersion\Run)", "/v",
                                      "Nolu Moxle", "/f"}));
  EXPECT_EQ(tools[7].args,
            (std::vector<std::string>{"/Delete", "/F", "/TN", R"(NoluMoxleGlobal\ElevatedAutostart)"}));
  EXPECT_TRUE(pauses.empty());
  EXPECT_TRUE(logged.empty());
}

TEST_F(Removal, UserFilesAndOutsideLinksStayWithTheFolder) {
  write_file(install / "notes.txt", "mine");
  write_file(root / "outside/keep.txt", "keep");
  fs::create_directory_symlink(root / "outside", install / "linked");
  fs::create_symlink(root / "outside/keep.txt", install / "NoluMoxle.exe.link-target");
  fs::remove(install / "NoluMoxle.exe");
  fs::create_symlink(root / "outside/keep.txt", install / "NoluMoxle.exe");

  ASSERT_TRUE(remove().ok());
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(install)) left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"notes.txt", "linked", "NoluMoxle.exe.link-target"}));
  EXPECT_TRUE(fs::is_symlink(install / "linked"));
  EXPECT_EQ(fs::file_size(root / "outside/keep.txt"), 4u);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(logged[0], "installation files removed; 3 other entries kept in " + install.string());
  EXPECT_EQ(tools.size(), 8u);
}

TEST_F(Removal, AFolderNamedLikeAnEntryIsNotOurs) {
  fs::remove(install / "reg");
  write_file(install / "reg/user.txt");
  ASSERT_TRUE(remove().ok());
  EXPECT_TRUE(fs::exists(install / "reg/user.txt"));
  EXPECT_FALSE(fs::exists(install / "uninstall.exe"));
}

TEST_F(Removal, BadFoldersAndGuardsDeleteNothing) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    fs::path folder;
    std::string error;
  };
  const std::string missing(kUninstallerMissingError);
  const Case cases[] = {
      {"root", [] {}, "/", "INSTALL_PATH_ROOT"},
      {"relative", [] {}, "Nolu Moxle", "INSTALL_PATH_NOT_ABSOLUTE"},
      {"parent reference", [] {}, install / ".." / "Nolu Moxle", "INSTALL_PATH_PARENT_REFERENCE"},
      {"uninstall.exe missing", [this] { fs::remove(install / "uninstall.exe"); }, install, missing},
      {"uninstall.exe a folder",
       [this] {
         fs::remove(install / "uninstall.exe");
         fs::create_directory(install / "uninstall.exe");
       },
       install, missing},
      {"uninstall.exe a link",
       [this] {
         write_file(root / "outside/uninstall.exe");
         fs::remove(install / "uninstall.exe");
         fs::create_symlink(root / "outside/uninstall.exe", install / "uninstall.exe");
       },
       install, missing},
      {"a link in the path",
       [this] {
         fs::create_directory_symlink(root, root.parent_path() / (root.filename().string() + "-link"));
       },
       root.parent_path() / (root.filename().string() + "-link") / "Nolu Moxle", missing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.arrange();
    const Status result = remove_installation(c.folder, true, services());
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), c.error);
    expect_untouched();
    EXPECT_TRUE(fs::exists(root / "data/com.fendral.nolumoxle.global/stats.json"));
    fs::remove(root.parent_path() / (root.filename().string() + "-link"));
  }
}

TEST_F(Removal, ARunningCompanionOrAFailedScanStopsBeforeDeleting) {
  running = {4242};
  EXPECT_EQ(remove().error(), "APP_RUNNING");
  expect_untouched();
  running.clear();
  scan_error = "无法检查运行中的程序：gone";
  EXPECT_EQ(remove().error(), "无法检查运行中的程序：gone");
  expect_untouched();
  EXPECT_EQ(scanned.front(), install);
}

TEST_F(Removal, AResistingEntryCostsFiveAttemptsAndKeepsEverythingElse) {
  resisting = {"schtasks"};
  const Status result = remove(true);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().rfind("无法删除 " + install.string() + "：schtasks: ", 0), 0u) << result.error();
  EXPECT_EQ(unlink_calls["schtasks"], 5);
  EXPECT_EQ(pauses, std::vector<std::chrono::milliseconds>(4, kRemovalPause));
  EXPECT_TRUE(fs::exists(install / "uninstall.exe"));  // a later run can try again
  EXPECT_EQ(unlink_calls["uninstall.exe"], 0);
  EXPECT_TRUE(fs::exists(root / "home/Desktop/Nolu Moxle.desktop"));
  EXPECT_TRUE(fs::exists(root / "data/com.fendral.nolumoxle.global"));
  EXPECT_TRUE(tools.empty());
}

TEST_F(Removal, AnEmptyFolderThatStaysIsStillSuccess) {
  resisting = {"Nolu Moxle"};
  ASSERT_TRUE(remove().ok());
  EXPECT_TRUE(fs::is_empty(install));
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(
      logged[0].rfind("installation files removed; empty directory remains at " + install.string() + ": ", 0),
      0u);
  EXPECT_EQ(tools.size(), 8u);
}

TEST_F(Removal, EraseDataTakesThisEditionsFoldersOnly) {
  ASSERT_TRUE(remove(true).ok());
  EXPECT_FALSE(fs::exists(root / "config/com.fendral.nolumoxle.global"));
  EXPECT_FALSE(fs::exists(root / "data/com.fendral.nolumoxle.global"));
  EXPECT_TRUE(fs::exists(root / "config/com.fendral.nolumoxle.cn/ui-locale.txt"));
  EXPECT_TRUE(fs::exists(root / "data/com.fendral.nolumoxle.cn/stats.json"));
}

TEST_F(Removal, ADataFolderThatIsALinkIsOnlyUnlinked) {
  write_file(root / "elsewhere/precious.txt");
  fs::remove_all(root / "data/com.fendral.nolumoxle.global");
  fs::create_directory_symlink(root / "elsewhere", root / "data/com.fendral.nolumoxle.global");
  ASSERT_TRUE(remove(true).ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(root / "data/com.fendral.nolumoxle.global")));
  EXPECT_TRUE(fs::exists(root / "elsewhere/precious.txt"));
}

TEST_F(Removal, UnsetFoldersSkipOnlyTheirSteps) {
  env.erase("APPDATA");
  env.erase("USERPROFILE");
  ASSERT_TRUE(remove(true).ok());
  EXPECT_TRUE(fs::exists(root / "home/Desktop/Nolu Moxle.desktop"));
  EXPECT_TRUE(fs::exists(root / "config/com.fendral.nolumoxle.global/ui-locale.txt"));
  EXPECT_FALSE(fs::exists(root / "data/com.fendral.nolumoxle.global"));
  EXPECT_FALSE(fs::exists(root / "data/applications/NoluMoxle"));
  EXPECT_EQ(tools.size(), 8u);
}

}  // namespace
}  // namespace nolu::uninstaller_shell
