// The domestic test package run as a program, as a user or the installer
// shell runs it: what it installs under its edition's names, what "/R" starts,
// and that the domestic update finds the installation.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "installer_package/package_test_folder.h"
#include "installer_shell/install_start.h"
#include "lib/storage/registry_store.h"

extern char** environ;

namespace nolu::package {
namespace {

using namespace test_support;

class PackageProgram : public ::testing::Test {
 protected:
  TempFolder temp;
  fs::path folder = temp.path / "Nolu Moxle cn";
  fs::path registry = temp.path / "config" / "nolu-registry";

  // Runs the package with a home of its own under the temporary folder; its exit code.
  int run(std::vector<std::string> arguments) {
    std::vector<std::string> owned{NOLU_TEST_PACKAGE_CN};
    owned.insert(owned.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : owned) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"HOME=" + (temp.path / "home").string(),
                                 "XDG_CONFIG_HOME=" + (temp.path / "config").string(),
                                 "XDG_DATA_HOME=" + (temp.path / "data").string(),
                                 "TMPDIR=" + temp.path.string()};
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view text(*entry);
      if (text.starts_with("PATH=") || text.starts_with("LD_LIBRARY_PATH=")) env.emplace_back(text);
    }
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, owned[0].c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  std::optional<std::string> text_value(const std::string& key, std::string_view name) {
    auto read = read_registry_value(registry, {RegistryHive::current_user, key}, name);
    if (!read.ok() || !read.value()) return std::nullopt;
    return read.value()->text;
  }
};

TEST_F(PackageProgram, TheInlandPackageInstallsUnderItsEditionsNames) {
  ASSERT_EQ(run({"/S", "/D=" + folder.string()}), 0) << "installed";
  EXPECT_EQ(text_value("Software\\fendral\\NoluMoxle", ""), folder.string());
  EXPECT_EQ(text_value("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NoluMoxle", "DisplayName"),
            "Nolu Moxle");
  EXPECT_EQ(text_value("Software\\Classes\\nolu-buddy", ""), "URL:com.fendral.nolumoxle.cn protocol");
  EXPECT_FALSE(text_value("Software\\fendral\\NoluMoxleGlobal", ""));
  EXPECT_FALSE(text_value("Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NoluMoxleGlobal", "DisplayName"));
  EXPECT_TRUE(fs::is_regular_file(temp.path / "data" / "applications" / "NoluMoxle" / "Nolu Moxle.desktop"));

  // The domestic installer's update, started without /OTAEXE=, finds the folder by the edition's key.
  installer_shell::InstallerLaunchMode update;
  update.ota_update = true;
  auto found = installer_shell::resolve_update_folder(update, true, registry);
  ASSERT_TRUE(found.ok()) << found.error();
  EXPECT_EQ(found.value(), folder);
}

// Run as the shell runs it: the damaged file is set aside beside the new one
// and the line saying so is in the installer's debug log.
TEST_F(PackageProgram, InstallsOverADamagedHiveAndSaysSoInTheInstallersLog) {
  const fs::path hive = registry / "HKEY_CURRENT_USER.json";
  fs::create_directories(registry);
  write_text(hive, "{ half a hive");
  ASSERT_EQ(run({"/S", "/D=" + folder.string()}), 0) << "installed";
  EXPECT_EQ(text_value("Software\\fendral\\NoluMoxle", ""), folder.string());
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(registry))
    if (entry.path().filename().string().starts_with("HKEY_CURRENT_USER.json.damaged-"))
      kept.push_back(entry);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(file_text(kept[0]), "{ half a hive");
  const std::string log = file_text(temp.path / ("NoluMoxleInstaller-" + std::to_string(::getuid())) /
                                    "installer-shell-debug.log");
  EXPECT_NE(log.find(" the registry file " + hive.string() + " is damaged: kept as " + kept[0].string()),
            std::string::npos)
      << log;
}

TEST_F(PackageProgram, RStartsTheInstalledProgramWithTheArgsAfterSuccess) {
  ASSERT_EQ(run({"/S", "/R", "/ARGS", "--autostart", "two words", "/D=" + folder.string()}), 0);
  const fs::path record = folder / "started-with";
  // Started without being waited for: the record follows shortly after the package's end.
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
       !fs::exists(record) && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(fs::exists(record)) << "the installed program was not started";
  EXPECT_EQ(file_text(record), "--autostart\ntwo words\n");
}

}  // namespace
}  // namespace nolu::package
