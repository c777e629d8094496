#include "package_install.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "desktop_entry.h"
#include "installer_package/package_test_folder.h"
#include "lib/storage/registry_store.h"
#include "package_files.h"

namespace nolu::package {
namespace {

using namespace test_support;

const char* const kInstalledFiles[] = {"NoluMoxle.exe", "uninstall.exe", "reg", "schtasks"};

// A guard that must run where it counts: a skip under CI is a failure.
#define SKIP_UNLESS(condition, why)                          \
  do {                                                       \
    if (!(condition)) {                                      \
      const char* ci = std::getenv("CI");                    \
      if (ci != nullptr && std::string_view(ci) == "true") { \
        FAIL() << "cannot run under CI: " << (why);          \
      }                                                      \
      GTEST_SKIP() << (why);                                 \
    }                                                        \
  } while (false)

// Lets this process write no regular file beyond `bytes`, until it goes out of scope:
// a write past it fails as on a full disk.
struct FileSizeLimit {
  rlimit before{};
  explicit FileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit limited = before;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before); }
};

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
                       .runtime_present = [] { return true; },
                       .uid = ::getuid()};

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
  // The four files of kPayload are in the folder.
  void expect_payload_in_place() {
    EXPECT_EQ(file_text(folder / "NoluMoxle.exe"), "main-program");
    EXPECT_EQ(file_text(folder / "uninstall.exe"), "uninstaller-bytes");
    EXPECT_EQ(file_text(folder / "reg"), "reg-tool");
    EXPECT_EQ(file_text(folder / "schtasks"), "schtasks-tool");
  }
  fs::path desktop_entry() { return system.user_profile / "Desktop" / "Nolu Moxle.desktop"; }
  fs::path menu_entry() {
    return system.local_app_data / "applications" / "NoluMoxleGlobal" / "Nolu Moxle.desktop";
  }
};

TEST_F(PackageInstall, InstallsFilesValuesAndEntries) {
  ASSERT_EQ(run_package(options(), kPayload, system), kExitInstalled);

  expect_payload_in_place();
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

// The previous program's name deletes only an older program: never a file of
// the set just put in place, in any case, nor anything outside the folder;
// shortcuts to those files are not taken for the old program's either.
TEST_F(PackageInstall, APreviousNameNeverRemovesAFileOfTheSetOrReachesOutOfTheFolder) {
  const char* const previous_names[] = {"uninstall.exe",
                                        "reg",
                                        "schtasks",
                                        "NoluMoxle.exe",
                                        "UNINSTALL.EXE",
                                        "Reg",
                                        "SchTasks",
                                        "nolumoxle.exe",
                                        "../outside",
                                        "sub/../../outside",
                                        "..",
                                        "."};
  const fs::path outside = temp.path / "outside";
  const fs::path direct_menu_entry = system.local_app_data / "applications" / "Nolu Moxle.desktop";
  const std::string uninstall_entry =
      "[Desktop Entry]\nName=Remove\nExec=\"" + (folder / "uninstall.exe").string() + "\"\n";
  for (const char* previous : previous_names) {
    SCOPED_TRACE(previous);
    fs::remove_all(folder);
    fs::create_directories(folder / "sub");
    write_text(outside, "not ours");
    fs::create_directories(direct_menu_entry.parent_path());
    write_text(direct_menu_entry, uninstall_entry);
    ASSERT_TRUE(write_registry_value(system.registry_folder, {RegistryHive::current_user, uninstall_key()},
                                     "MainBinaryName", registry_string(previous)));
    ASSERT_EQ(run_package(options(), kPayload, system), kExitInstalled);
    expect_payload_in_place();
    EXPECT_EQ(file_text(outside), "not ours");
    EXPECT_EQ(file_text(direct_menu_entry), uninstall_entry);
    EXPECT_EQ(value(uninstall_key(), "MainBinaryName")->text, "NoluMoxle.exe");
  }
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

TEST_F(PackageInstall, Answers73AndWritesNoValuesWhenAnyOfItsFilesCannotBePutInPlace) {
  // The uninstaller's relaunch needs the two tools as much as the programs.
  for (const char* name : {"NoluMoxle.exe", "uninstall.exe", "reg", "schtasks"}) {
    SCOPED_TRACE(name);
    fs::remove_all(folder);
    fs::create_directories(folder / name);
    write_text(folder / name / "user file", "kept");
    EXPECT_EQ(run_package(options(), kPayload, system), kExitReplaceFailed);
    EXPECT_EQ(file_text(folder / name / "user file"), "kept");
    EXPECT_EQ(temp_leftovers(folder), 0);
    EXPECT_FALSE(value(uninstall_key(), "DisplayName"));
  }
}

// The registry refusing any one value (a full disk) fails the install: it never
// reports success without the scheme, the uninstall entry or the folder key.
TEST_F(PackageInstall, AnyRegistryValueNotWrittenFailsTheInstall) {
  int writes = 0;
  int failing = 0;
  system.write_registry = [&](const RegistryKeyPath& key, std::string_view name,
                              const RegistryValue& data) -> Status {
    if (++writes == failing) return fail("No space left on device");
    return write_registry_value(system.registry_folder, key, name, data);
  };
  ASSERT_EQ(run_package(options(), kPayload, system), kExitInstalled);
  const int all = writes;
  ASSERT_GT(all, 0);

  int started = 0;
  system.start_program = [&](const fs::path&, const std::vector<std::string>&) { ++started; };
  for (failing = 1; failing <= all; ++failing) {
    SCOPED_TRACE("value " + std::to_string(failing) + " not written");
    fs::remove_all(system.registry_folder);
    fs::remove(desktop_entry());
    fs::remove(menu_entry());
    writes = 0;
    EXPECT_EQ(run_package(options({"/R"}), kPayload, system), kExitStopped);
    EXPECT_EQ(writes, failing) << "the install goes on after a value was not written";
    EXPECT_NE(file_text(progress), "95|shortcuts\r\n");
    EXPECT_FALSE(fs::exists(desktop_entry()));
    EXPECT_FALSE(fs::exists(menu_entry()));
  }
  EXPECT_EQ(started, 0) << "a failed install starts nothing";
}

// A damaged registry file would fail every install to come: it is set aside
// beside a fresh one, kept whole, and the install says so in its log.
TEST_F(PackageInstall, AnInstallOverADamagedHiveSetsItAsideAndGoesOn) {
  std::vector<std::string> logged;
  system.log = [&](std::string_view line) { logged.emplace_back(line); };
  const fs::path hive = system.registry_folder / "HKEY_CURRENT_USER.json";
  const std::string damaged = R"({"format": "nolu-registry-1", "keys": [{"path": "Software\\fendral", )";
  fs::create_directories(system.registry_folder);
  write_text(hive, damaged);

  ASSERT_EQ(run_package(options(), kPayload, system), kExitInstalled);
  EXPECT_EQ(value("Software\\fendral\\NoluMoxleGlobal", "")->text, folder.string());
  EXPECT_EQ(value(uninstall_key(), "DisplayName")->text, "Nolu Moxle");
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(system.registry_folder))
    if (entry.path().filename().string().starts_with("HKEY_CURRENT_USER.json.damaged-"))
      kept.push_back(entry);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(file_text(kept[0]), damaged);
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find(hive.string()), std::string::npos) << logged[0];
  EXPECT_NE(logged[0].find(kept[0].string()), std::string::npos) << logged[0];
  EXPECT_EQ(logged[0].find('\n'), std::string::npos) << "one line";
}

// Any one of the files not written (here: over the size this process may
// write, as on a full disk) puts none of the new ones in place.
TEST_F(PackageInstall, AFileNotWrittenLeavesTheWholeOldSet) {
  const std::string big(256 * 1024, 'x');
  for (std::size_t failing = 0; failing < std::size(kInstalledFiles); ++failing) {
    SCOPED_TRACE(kInstalledFiles[failing]);
    fs::remove_all(folder);
    fs::create_directories(folder);
    for (const char* name : kInstalledFiles) write_text(folder / name, std::string("old ") + name);
    std::string_view bytes[] = {"new program", "new uninstaller", "new reg", "new schtasks"};
    bytes[failing] = big;
    {
      FileSizeLimit limit(64 * 1024);
      EXPECT_EQ(run_package(options(), {bytes[0], bytes[1], bytes[2], bytes[3]}, system), kExitReplaceFailed);
    }
    for (const char* name : kInstalledFiles) EXPECT_EQ(file_text(folder / name), std::string("old ") + name);
    EXPECT_EQ(temp_leftovers(folder), 0);
    EXPECT_FALSE(value(uninstall_key(), "DisplayName"));
  }
}

// Exit 73 alone does not say what failed: the install's log names the file and the system's reason.
TEST_F(PackageInstall, AFileNotPutInPlaceIsNamedInTheLogWithItsReason) {
  std::vector<std::string> logged;
  system.log = [&](std::string_view line) { logged.emplace_back(line); };
  const std::string big(256 * 1024, 'x');
  const struct {
    const char* what;
    const char* folder_in_place;  // a folder at this name, else none
    std::string_view program;
    std::string reason;
  } cases[] = {
      {"a folder at the uninstaller's name", "uninstall.exe", "new program", "uninstall.exe"},
      {"the program larger than the room left", nullptr, big,
       "NoluMoxle.exe: cannot write: " + std::string(std::strerror(EFBIG))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (c.folder_in_place) fs::create_directories(folder / c.folder_in_place);
    logged.clear();
    {
      FileSizeLimit limit(64 * 1024);
      EXPECT_EQ(run_package(options(), {c.program, "new uninstaller", "new reg", "new schtasks"}, system),
                kExitReplaceFailed);
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find(folder.string()), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find(c.reason), std::string::npos) << logged[0];
    EXPECT_EQ(logged[0].find('\n'), std::string::npos) << "one line";
  }
}

TEST_F(PackageInstall, RefusesFoldersOthersCanWriteOrNamesWithControlCharacters) {
  const fs::path shared = temp.path / "shared";
  fs::create_directories(shared);
  const struct {
    fs::path folder;
    mode_t shared_mode;
    mode_t folder_mode;
  } refused[] = {
      {temp.path / "line\nbreak", 0755, 0755}, {temp.path / "tab\tname", 0755, 0755},
      {shared / "apps", 0755, 0777},   // others may write into the folder
      {shared / "apps", 0755, 01777},  // a sticky shared folder: others may still add `reg`
      {shared / "apps", 0777, 0755},   // others may rename the folder away and put theirs there
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.folder.string() + " " + std::to_string(c.folder_mode));
    ASSERT_EQ(::chmod(shared.c_str(), c.shared_mode), 0);
    fs::create_directories(c.folder.parent_path());
    if (c.folder.parent_path() == shared) {
      fs::create_directories(c.folder);
      ASSERT_EQ(::chmod(c.folder.c_str(), c.folder_mode), 0);
    }
    auto parsed = parse_package_options({"/S", "/D=" + c.folder.string()});
    ASSERT_TRUE(parsed);
    EXPECT_EQ(run_package(parsed.value(), kPayload, system), kExitStopped);
    EXPECT_FALSE(fs::exists(c.folder / "NoluMoxle.exe"));
    EXPECT_FALSE(value(uninstall_key(), "DisplayName"));
    fs::remove_all(shared / "apps");
  }
  // A sticky shared folder above it is fine when the install folder is the user's alone.
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  auto parsed = parse_package_options({"/S", "/D=" + (shared / "apps").string()});
  EXPECT_EQ(run_package(parsed.value(), kPayload, system), kExitInstalled);
  EXPECT_EQ(file_text(shared / "apps" / "reg"), "reg-tool");
}

// The folder is judged on what was opened: a link at its name is not followed,
// whatever it points to.
TEST_F(PackageInstall, RefusesALinkInPlaceOfTheFolder) {
  const fs::path elsewhere = temp.path / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_symlink(elsewhere, folder);
  EXPECT_EQ(run_package(options(), kPayload, system), kExitStopped);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  EXPECT_FALSE(value(uninstall_key(), "DisplayName"));
}

TEST_F(PackageInstall, ReplacesNothingThatBelongsToAnotherUser) {
  SKIP_UNLESS(::getuid() == 0, "giving a file to another user needs root");
  fs::create_directories(folder);
  write_text(folder / "schtasks", "someone else's");
  ASSERT_EQ(::chown((folder / "schtasks").c_str(), 65534, 65534), 0);
  std::vector<std::string> logged;
  system.log = [&](std::string_view line) { logged.emplace_back(line); };
  EXPECT_EQ(run_package(options(), kPayload, system), kExitReplaceFailed);
  EXPECT_EQ(logged,
            (std::vector<std::string>{"not this user's to replace: " + (folder / "schtasks").string()}));
  EXPECT_EQ(file_text(folder / "schtasks"), "someone else's");
  EXPECT_FALSE(fs::exists(folder / "NoluMoxle.exe"));
}

TEST_F(PackageInstall, StopsWhileAnotherInstallHoldsTheLock) {
  bool held = false;
  system.hold_install_lock = [&] { return held; };
  EXPECT_EQ(run_package(options(), kPayload, system), kExitStopped);
  EXPECT_FALSE(fs::exists(folder / "NoluMoxle.exe"));
  held = true;
  EXPECT_EQ(run_package(options(), kPayload, system), kExitInstalled);
}

TEST_F(PackageInstall, ClearsTheTemporaryFilesAKilledRunLeftInItsFolder) {
  fs::create_directories(folder);
  write_text(folder / ".nolu-install-Ab12Cd.tmp", "half a program");
  EXPECT_EQ(run_package(options(), kPayload, system), kExitInstalled);
  EXPECT_EQ(temp_leftovers(folder), 0);
}

// Ends the package run at its Nth rename, for every N until a run completes:
// whenever it was killed, each file is in place, old or new, and once the next
// run's sweep has been the folder holds the whole old set or the whole new one.
TEST_F(PackageInstall, AKilledRunAlwaysLeavesAProgramInPlace) {
  SKIP_UNLESS(std::system("strace -o /dev/null true >/dev/null 2>&1") == 0,
              "no strace, or no right to trace");
  fs::create_directories(folder);
  const auto put_set = [&](const std::string& version) {
    for (const char* name : kInstalledFiles) write_text(folder / name, version + " " + name);
  };
  // "old", "new" or, for a mixed set, the files' texts.
  const auto set_in_place = [&] {
    std::string seen;
    for (const std::string version : {"old", "new"}) {
      bool whole = true;
      for (const char* name : kInstalledFiles)
        whole = whole && file_text(folder / name) == version + " " + name;
      if (whole) return version;
    }
    for (const char* name : kInstalledFiles) seen += "[" + file_text(folder / name) + "]";
    return seen;
  };
  put_set("old");
  for (int n = 1; n < 60; ++n) {
    SCOPED_TRACE("killed at rename " + std::to_string(n));
    const std::string command =
        "strace -f -o /dev/null -e trace=rename,renameat,renameat2 "
        "-e inject=rename,renameat,renameat2:signal=KILL:when=" +
        std::to_string(n) + " '" NOLU_PACKAGE_RUNNER "' '" + folder.string() + "' new >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    for (const char* name : kInstalledFiles) {
      const std::string text = file_text(folder / name);
      EXPECT_TRUE(text == std::string("old ") + name || text == std::string("new ") + name)
          << name << " holds: " << text;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      EXPECT_EQ(set_in_place(), "new");
      EXPECT_EQ(temp_leftovers(folder), 0);
      EXPECT_GT(n, 1) << "no rename was ever killed";
      return;
    }
    FolderFd opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    sweep_temp_files(opened.fd, ::getuid());
    const std::string set = set_in_place();
    EXPECT_TRUE(set == "old" || set == "new") << "the folder holds " << set;
    EXPECT_EQ(temp_leftovers(folder), 0);
    put_set("old");
  }
  FAIL() << "the run never completed";
}

}  // namespace
}  // namespace nolu::package
