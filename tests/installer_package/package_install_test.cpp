#include "package_install.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "desktop_entry.h"
#include "installer_package/package_test_folder.h"
#include "lib/storage/registry_store.h"

namespace nolu::package {
namespace {

using namespace test_support;

const PackagePayload kPayload{"main-program", std::string_view("uninstaller-bytes"), "reg-tool",
                              "schtasks-tool"};

class PackageInstall : public ::testing::Test {
 protected:
  TempFolder temp;
  fs::path folder = temp.path / "Nolu Moxle apps";
  fs::path progress = temp.path / "progress.status";
  PackageSystem system{.registry_folder = temp.path / "registry",
                       .local_app_data = temp.path / "data",
                       .user_profile = temp.path / "home",
                       .version = "1.0.4",
                       .runtime_present = [] { return true; }};

  PackageOptions options(std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments{"/S", "/PROGRESSFILE=" + progress.string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back("/D=" + folder.string());
    return parse_package_options(arguments).value();
  }
  std::optional<RegistryValue> value(const std::string& key, std::string_view name) {
    auto read = read_registry_value(system.registry_folder, {RegistryHive::current_user, key}, name);
    return read.ok() ? read.value() : std::nullopt;
  }
  std::string uninstall_key() {
    return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NoluMoxleGlobal";
  }
  fs::path desktop_entry() { return system.user_profile / "Desktop" / "Nolu Moxle.desktop"; }
  fs::path menu_entry() {
    return system.local_app_data / "applications" / "NoluMoxleGlobal" / "Nolu Moxle.desktop";
  }
};

TEST_F(PackageInstall, InstallsFilesValuesAndEntries) {
  ASSERT_EQ(run_package(options(), kPayload, system), kExitInstalled);

  EXPECT_EQ(file_text(folder / "NoluMoxle.exe"), "main-program");
  EXPECT_EQ(file_text(folder / "uninstall.exe"), "uninstaller-bytes");
  EXPECT_EQ(file_text(folder / "reg"), "reg-tool");
  EXPECT_EQ(file_text(folder / "schtasks"), "schtasks-tool");
  EXPECT_EQ(file_text(progress), "95|shortcuts\r\n");
  EXPECT_EQ(temp_leftovers(folder), 0);

  const std::string exe = (folder / "NoluMoxle.exe").string();
  EXPECT_EQ(value("Software\\fendral\\NoluMoxleGlobal", "")->text, folder.string());
  EXPECT_EQ(value("Software\\Classes\\nolu-buddy\\shell\\open\\command", "")->text, '"' + exe + "\" \"%1\"");
  EXPECT_EQ(value(uninstall_key(), "InstallLocation")->text, '"' + folder.string() + '"');
  EXPECT_EQ(value(uninstall_key(), "DisplayVersion")->text, "1.0.4");
  EXPECT_EQ(value(uninstall_key(), "NoModify")->type, RegistryValueType::dword);
  EXPECT_EQ(value(uninstall_key(), "EstimatedSize")->dword, kEstimatedRestKib);
  EXPECT_EQ(desktop_entry_target(file_text(desktop_entry())), exe);
  EXPECT_EQ(desktop_entry_target(file_text(menu_entry())), exe);
}

TEST_F(PackageInstall, HonoursTheShortcutSwitches) {
  ASSERT_EQ(run_package(options({"/DESKTOPSHORTCUT=0", "/STARTMENUSHORTCUT=yes"}), kPayload, system), 0);
  EXPECT_FALSE(fs::exists(desktop_entry()));
  EXPECT_FALSE(fs::exists(menu_entry()));
}

TEST_F(PackageInstall, RepointsEntriesOfTheOldProgramAndDeletesOnlyAPlainOldName) {
  fs::create_directories(folder);
  write_text(folder / "Old Moxle", "old program");
  write_text(temp.path / "outside", "not ours");
  fs::create_directories(desktop_entry().parent_path());
  write_text(desktop_entry(),
             "[Desktop Entry]\nName=Mine\nExec=\"" + (folder / "Old Moxle").string() + "\"\n");
  ASSERT_TRUE(write_registry_value(system.registry_folder, {RegistryHive::current_user, uninstall_key()},
                                   "MainBinaryName", registry_string("Old Moxle")));

  ASSERT_EQ(run_package(options(), kPayload, system), 0);
  EXPECT_FALSE(fs::exists(folder / "Old Moxle"));
  EXPECT_EQ(file_text(desktop_entry()),
            "[Desktop Entry]\nName=Mine\nExec=\"" + (folder / "NoluMoxle.exe").string() + "\"\n");

  ASSERT_TRUE(write_registry_value(system.registry_folder, {RegistryHive::current_user, uninstall_key()},
                                   "MainBinaryName", registry_string("../outside")));
  ASSERT_EQ(run_package(options(), kPayload, system), 0);
  EXPECT_EQ(file_text(temp.path / "outside"), "not ours");
}

TEST_F(PackageInstall, StopsWithoutTheRuntimeUnlessUpdating) {
  system.runtime_present = [] { return false; };
  EXPECT_EQ(run_package(options(), kPayload, system), kExitStopped);
  EXPECT_EQ(file_text(progress), "20|runtime\r\n");
  EXPECT_FALSE(fs::exists(folder / "NoluMoxle.exe"));

  EXPECT_EQ(run_package(options({"/P", "/UPDATE", "/ARGS"}), kPayload, system), kExitInstalled);
  EXPECT_EQ(desktop_entry_target(file_text(desktop_entry())), (folder / "NoluMoxle.exe").string());
}

TEST_F(PackageInstall, StartsTheProgramOnlyAfterASuccessWithR) {
  std::vector<std::pair<fs::path, std::vector<std::string>>> started;
  system.start_program = [&](const fs::path& program, const std::vector<std::string>& arguments) {
    started.emplace_back(program, arguments);
  };
  ASSERT_EQ(run_package(options({"/ARGS", "--autostart"}), kPayload, system), kExitInstalled);
  EXPECT_TRUE(started.empty()) << "no /R, no start";

  ASSERT_EQ(run_package(options({"/P", "/UPDATE", "/R", "/ARGS", "--autostart", "a b"}), kPayload, system),
            kExitInstalled);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].first, folder / "NoluMoxle.exe");
  EXPECT_EQ(started[0].second, (std::vector<std::string>{"--autostart", "a b"}));

  fs::remove(folder / "uninstall.exe");
  fs::create_directories(folder / "uninstall.exe" / "x");
  EXPECT_EQ(run_package(options({"/R"}), kPayload, system), kExitReplaceFailed);
  EXPECT_EQ(started.size(), 1u) << "a stopped install starts nothing";
}

TEST_F(PackageInstall, Answers73AndWritesNoValuesWhenAProgramCannotBePutInPlace) {
  fs::create_directories(folder / "NoluMoxle.exe");
  write_text(folder / "NoluMoxle.exe" / "user file", "kept");
  EXPECT_EQ(run_package(options(), kPayload, system), kExitReplaceFailed);
  EXPECT_EQ(file_text(folder / "NoluMoxle.exe" / "user file"), "kept");
  EXPECT_EQ(temp_leftovers(folder), 0);
  EXPECT_FALSE(value(uninstall_key(), "DisplayName"));

  fs::remove_all(folder / "NoluMoxle.exe");
  fs::create_directories(folder / "uninstall.exe" / "x");
  EXPECT_EQ(run_package(options(), kPayload, system), kExitReplaceFailed);
  EXPECT_EQ(temp_leftovers(folder), 0);
  EXPECT_FALSE(value(uninstall_key(), "DisplayName"));
}

}  // namespace
}  // namespace nolu::package
