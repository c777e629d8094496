#include "installer_shell/install_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>

#include "installer_shell/executable_digest.h"
#include "installer_shell/install_launch.h"
#include "lib/storage/registry_store.h"

namespace nolu::installer_shell {
namespace {

namespace fs = std::filesystem;

std::string digest_of(std::string_view bytes) {
  ExecutableDigester digester;
  digester.update(bytes);
  return digester.finish().raw;
}

std::string outcome(const Status& status) { return status.ok() ? "ok" : status.error(); }

class InstallStart : public ::testing::Test {
 protected:
  fs::path root;
  InstallerRunState state;
  InstallerLaunchMode mode;
  std::optional<SilentInstallJob> started;
  std::vector<int> locks;
  std::vector<std::string> phases;
  std::function<void()> install_thread;
  std::string package = "#!/bin/sh\nexit 0\n";
  std::string metadata;
  InstallStartServices services;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "nolu-start-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    use_package(package);
    services.env = [this](const std::string& name) -> std::optional<std::string> {
      if (name == "TMPDIR") return (root / "tmp").string();
      return std::nullopt;
    };
    services.uid = ::getuid();
    services.registry_folder = root / "registry";
    services.start_thread = [this](std::function<void()> task) { install_thread = std::move(task); };
    services.run_worker = [this](SilentInstallJob job, int lock) {
      started = std::move(job);
      locks.push_back(lock);
    };
    services.debug_log = [](std::string_view) {};
    services.emit_status = [this](const std::string&, const std::string&, const nlohmann::json& status) {
      const std::string phase = status["phase"].get<std::string>();
      phases.push_back(phase + "/" +
                       (phase == "failed" ? status["message"].get<std::string>()
                                          : std::to_string(status["percent"].get<int>())));
    };
  }
  void use_package(std::string bytes) {
    package = std::move(bytes);
    metadata =
        R"({"sha256":")" + digest_of(package) + R"(","main_binary_sha256":")" + std::string(64, 'a') + "\"}";
    services.package = package;
    services.metadata = metadata;
  }
  // Runs what the start handed to the install's own thread.
  void run_install_thread() {
    ASSERT_TRUE(install_thread);
    std::exchange(install_thread, nullptr)();
  }
  void TearDown() override {
    for (int lock : locks) ::close(lock);
    fs::remove_all(root);
  }
  StartSilentNsisPayload request(std::string folder) {
    return {.install_path = std::move(folder),
            .create_desktop_shortcut = true,
            .create_start_menu_shortcut = false,
            .locale = "fr"};
  }
  fs::path temp_folder() { return root / "tmp" / ("NoluMoxleInstaller-" + std::to_string(::getuid())); }
};

TEST_F(InstallStart, WritesThePackageAndAnEmptyProgressFileThenStartsTheWorker) {
  const fs::path folder = root / "Nolu apps";
  ASSERT_EQ(outcome(start_silent_nsis_install(state, mode, request(folder.string()), services)), "ok");
  run_install_thread();
  ASSERT_TRUE(started);
  EXPECT_TRUE(state.running);
  EXPECT_EQ(phases, (std::vector<std::string>{"preparing/0", "preparing/2", "preparing/4", "preparing/5"}));
  EXPECT_EQ(started->install_dir, folder);
  EXPECT_EQ(started->installer_path, temp_folder() / "NoluMoxleSetup.exe");
  EXPECT_EQ(fs::file_size(started->installer_path), package.size());
  EXPECT_EQ(fs::file_size(started->progress_path), 0u);
  EXPECT_EQ(started->progress_path.filename().string().rfind(
                "nsis-progress-" + std::to_string(::getpid()) + "-", 0),
            0u);
  EXPECT_EQ(started->desktop_shortcut_flag, "1");
  EXPECT_EQ(started->start_menu_shortcut_flag, "0");
  EXPECT_EQ(started->app_identifier, "com.fendral.nolumoxle.global");
  EXPECT_EQ(started->package_sha256, digest_of(package));

  EXPECT_EQ(outcome(start_silent_nsis_install(state, mode, request(folder.string()), services)),
            "INSTALL_ALREADY_RUNNING");
}

TEST_F(InstallStart, AnswersBeforeThePackageIsWrittenAndReportsItsProgressInOrder) {
  use_package("#!/bin/sh\nexit 0\n" + std::string(std::size_t{8} << 20, '#'));
  std::promise<void> answered;
  std::shared_future<void> may_go_on = answered.get_future().share();
  std::mutex seen_lock;
  const auto record = services.emit_status;
  // The writer is held at its first step until the caller has its answer (a
  // writer on the caller's thread goes on after a while, and the checks fail).
  services.emit_status = [&](const std::string& label, const std::string& event, const nlohmann::json& status) {
    if (status["percent"].get<int>() > 0) may_go_on.wait_for(std::chrono::seconds(2));
    std::lock_guard guard(seen_lock);
    record(label, event, status);
  };
  std::thread writer;
  services.start_thread = [&](std::function<void()> task) { writer = std::thread(std::move(task)); };

  ASSERT_EQ(outcome(start_silent_nsis_install(state, mode, request((root / "x").string()), services)), "ok");
  {
    std::lock_guard guard(seen_lock);
    EXPECT_EQ(phases, std::vector<std::string>{"preparing/0"});
  }
  EXPECT_EQ(current_installer_status(state).percent, 0);
  EXPECT_TRUE(state.running) << "the window must stay unclosable while the package is written";
  EXPECT_FALSE(started);
  answered.set_value();
  writer.join();

  EXPECT_EQ(phases, (std::vector<std::string>{"preparing/0", "preparing/1", "preparing/2", "preparing/3",
                                              "preparing/4", "preparing/5"}));
  ASSERT_TRUE(started);
  EXPECT_EQ(fs::file_size(started->installer_path), package.size());
  EXPECT_TRUE(state.running);
}

TEST_F(InstallStart, RefusesASecondInstallerOfTheSameUser) {
  fs::create_directories(temp_folder());
  const int other = take_install_lock(temp_folder());
  ASSERT_GE(other, 0);
  // A lock of another open file description stands for the other process.
  EXPECT_EQ(outcome(start_silent_nsis_install(state, mode, request((root / "x").string()), services)),
            "INSTALL_ALREADY_RUNNING");
  EXPECT_FALSE(state.running);
  ::close(other);
}

TEST_F(InstallStart, NeverWritesADamagedPackage) {
  const std::string damaged = "#!/bin/sh\nexit 1\n";
  services.package = damaged;
  ASSERT_EQ(outcome(start_silent_nsis_install(state, mode, request((root / "x").string()), services)), "ok");
  run_install_thread();
  // The page is told only once the flag and the lock are free.
  EXPECT_EQ(phases.back(), "failed/INSTALL_PAYLOAD_EXTRACT_FAILED");
  EXPECT_FALSE(state.running);
  const int lock = take_install_lock(temp_folder());
  EXPECT_GE(lock, 0);
  ::close(lock);
  EXPECT_FALSE(fs::exists(temp_folder() / "NoluMoxleSetup.exe"));
  EXPECT_FALSE(started);
  EXPECT_EQ(outcome(start_silent_nsis_install(state, mode, request("relative"), services)),
            "INSTALL_PATH_INVALID");
  services.metadata = "{}";
  EXPECT_EQ(outcome(start_silent_nsis_install(state, mode, request((root / "x").string()), services)),
            "INSTALL_PAYLOAD_MISSING");
}

TEST_F(InstallStart, ResolvesTheUpdateFolderOnATempStore) {
  const fs::path machine_folder = root / "machine";
  fs::create_directories(machine_folder);
  std::ofstream(machine_folder / "NoluMoxle.exe") << "x";
  const std::string key = "Software\\fendral\\NoluMoxleGlobal";
  ASSERT_TRUE(write_registry_value(services.registry_folder, {RegistryHive::current_user, key}, "",
                                   registry_string("  ")));
  ASSERT_TRUE(write_registry_value(services.registry_folder, {RegistryHive::local_machine, key}, "",
                                   registry_string(machine_folder.string())));
  auto from_store = resolve_update_folder(mode, false, services.registry_folder);
  ASSERT_TRUE(from_store.ok()) << from_store.error();
  EXPECT_EQ(from_store.value(), machine_folder);
  EXPECT_EQ(resolve_update_folder(mode, true, services.registry_folder).error(),
            "INSTALL_OTA_SOURCE_INVALID");

  mode.ota_exe = (machine_folder / "NoluMoxle.exe").string();
  EXPECT_EQ(resolve_update_folder(mode, false, services.registry_folder).value(), machine_folder);
  fs::copy_file(machine_folder / "NoluMoxle.exe", machine_folder / "NOLUMOXLE.EXE");
  mode.ota_exe = (machine_folder / "NOLUMOXLE.EXE").string();
  EXPECT_TRUE(resolve_update_folder(mode, false, services.registry_folder).ok());
  for (const std::string& refused : {(machine_folder / "NoluMoxle-old.exe").string(), std::string()}) {
    mode.ota_exe = refused;
    EXPECT_EQ(resolve_update_folder(mode, false, services.registry_folder).error(),
              "INSTALL_OTA_SOURCE_INVALID");
  }
}

TEST_F(InstallStart, LaunchStartsOnlyTheVerifiedProgramWithOneLocale) {
  std::vector<std::string> log;
  auto logger = [&](std::string_view line) { log.emplace_back(line); };
  EXPECT_EQ(outcome(launch_installed_app(state, mode, "fr", metadata, logger)), "INSTALL_NOT_COMPLETED");

  const fs::path folder = root / "Nolu apps";
  fs::create_directories(folder);
  state.result = folder;
  EXPECT_EQ(outcome(launch_installed_app(state, mode, "fr", metadata, logger)), "INSTALLED_APP_MISSING");

  fs::copy_file("/bin/sh", folder / "NoluMoxle.exe");
  EXPECT_EQ(outcome(launch_installed_app(state, mode, "fr", metadata, logger)),
            "INSTALL_FILE_REPLACE_FAILED");

  std::ifstream shell("/bin/sh", std::ios::binary);
  const std::string shell_bytes((std::istreambuf_iterator<char>(shell)), {});
  const std::string good = R"({"main_binary_sha256":")" + digest_of(shell_bytes) + "\"}";
  const fs::path out = root / "arguments";
  const fs::path descriptors = root / "descriptors";
  mode.args = {"-c",
               "ls /proc/$$/fd > '" + descriptors.string() + "'; echo \"$@\" > '" + out.string() + "'", "sh",
               "--installer-locale=jp"};
  // A descriptor without close-on-exec, as a library's may be, above the program's own.
  const int opened = ::open("/dev/null", O_RDONLY);
  const int inheritable = ::fcntl(opened, F_DUPFD, 50);
  ::close(opened);
  ASSERT_GE(inheritable, 50);
  ASSERT_EQ(outcome(launch_installed_app(state, mode, "fr", good, logger)), "ok");
  ::close(inheritable);
  for (int i = 0; i < 200 && (!fs::exists(out) || fs::file_size(out) == 0); ++i) ::usleep(10'000);
  std::ifstream read(out);
  std::string line;
  std::getline(read, line);
  EXPECT_EQ(line, "--installer-locale=fr");
  std::ifstream listed(descriptors);
  std::set<std::string> open_descriptors;
  for (std::string name; std::getline(listed, name);) open_descriptors.insert(name);
  EXPECT_EQ(open_descriptors.count(std::to_string(inheritable)), 0u) << "the shell's descriptor was passed on";
  EXPECT_EQ(log.back(), "launching installed app=" + (folder / "NoluMoxle.exe").string() +
                            " locale=fr ota_restart_requested=false");
}

}  // namespace
}  // namespace nolu::installer_shell
