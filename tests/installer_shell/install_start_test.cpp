#include "installer_shell/install_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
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
  // An answer as the page gets it, with what was done when it came.
  struct Answer {
    std::string text;  // "null", or the error
    bool package_written = false;
    std::vector<std::string> phases;
    bool worker_started = false;
  };

  fs::path root;
  fs::path tmpdir;
  std::optional<fs::path> runtime;
  fs::path home() { return root / "home"; }
  InstallerRunState state;
  InstallerLaunchMode mode;
  std::optional<SilentInstallJob> started;
  std::vector<int> locks;
  std::vector<std::string> phases;
  std::vector<Answer> answers;
  std::function<void()> install_thread;
  std::string package = "#!/bin/sh\nexit 0\n";
  std::string metadata;
  InstallStartServices services;

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "nolu-start-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    tmpdir = root / "tmp";
    metadata =
        R"({"sha256":")" + digest_of(package) + R"(","main_binary_sha256":")" + std::string(64, 'a') + "\"}";
    services.package = package;
    services.metadata = metadata;
    runtime = root / "runtime";
    fs::create_directory(*runtime);
    fs::permissions(*runtime, fs::perms::owner_all);
    services.env = [this](const std::string& name) { return env_of(name); };
    services.uid = ::getuid();
    services.registry_folder = root / "registry";
    services.start_thread = [this](std::function<void()> task) { install_thread = std::move(task); };
    services.run_worker = [this](SilentInstallJob job, int lock) {
      started = std::move(job);
      locks.push_back(lock);
    };
    services.debug_log = [](std::string_view) {};
    services.emit_status = [this](const std::string&, const std::string&, const nlohmann::json& status) {
      phases.push_back(status["phase"].get<std::string>() + "/" +
                       std::to_string(status["percent"].get<int>()));
    };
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
  fs::path temp_folder() { return tmpdir / ("NoluMoxleInstaller-" + std::to_string(::getuid())); }
  std::optional<std::string> env_of(const std::string& name) {
    if (name == "TMPDIR") return tmpdir.string();
    if (name == "XDG_RUNTIME_DIR" && runtime) return runtime->string();
    if (name == "HOME") return home().string();
    return std::nullopt;
  }

  // Starts as the command table does: a failure returned is answered at once.
  Status start(std::string folder) {
    const framework::Responder answer([this](bool ok, nlohmann::ordered_json value) {
      const fs::path written = temp_folder() / "NoluMoxleSetup.exe";
      answers.push_back({ok ? value.dump() : value.get<std::string>(),
                         fs::is_regular_file(written) && fs::file_size(written) == package.size(), phases,
                         started.has_value()});
    });
    Status started_now = start_silent_nsis_install(state, mode, request(std::move(folder)), services, answer);
    if (!started_now) answer.reject(started_now.error());
    return started_now;
  }
  // Runs what the start handed to the install's own thread.
  void run_install_thread() {
    ASSERT_TRUE(install_thread);
    std::exchange(install_thread, nullptr)();
  }
  // One answer, null, once the package is written and "preparing", 5 shown, before the worker runs.
  void expect_answered_once_written() {
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].text, "null");
    EXPECT_TRUE(answers[0].package_written);
    EXPECT_EQ(answers[0].phases, std::vector<std::string>{"preparing/5"});
    EXPECT_FALSE(answers[0].worker_started);
  }
  bool install_lock_free() {
    const int lock = take_install_lock(*runtime);
    if (lock >= 0) ::close(lock);
    return lock >= 0;
  }
};

TEST_F(InstallStart, WritesThePackageAndAnEmptyProgressFileAnswersThenStartsTheWorker) {
  const fs::path folder = root / "Nolu apps";
  ASSERT_EQ(outcome(start(folder.string())), "ok");
  EXPECT_TRUE(answers.empty());
  run_install_thread();
  expect_answered_once_written();
  ASSERT_TRUE(started);
  EXPECT_TRUE(state.running);
  EXPECT_EQ(phases, std::vector<std::string>{"preparing/5"});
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

  EXPECT_EQ(outcome(start(folder.string())), "INSTALL_ALREADY_RUNNING");
  EXPECT_FALSE(install_thread);
}

TEST_F(InstallStart, TheCallerIsFreeWhileItsOwnThreadWritesThenAnswers) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::thread writer;
  services.start_thread = [&](std::function<void()> task) {
    writer = std::thread([released, task = std::move(task)] {
      released.wait();
      task();
    });
  };

  ASSERT_EQ(outcome(start((root / "x").string())), "ok");
  // Returned while the writer is held: nothing answered, written or shown yet.
  EXPECT_TRUE(answers.empty());
  EXPECT_FALSE(fs::exists(temp_folder() / "NoluMoxleSetup.exe"));
  EXPECT_EQ(current_installer_status(state).phase, "idle");
  EXPECT_TRUE(state.running) << "the window stays unclosable while the package is written";
  EXPECT_FALSE(install_lock_free());
  release.set_value();
  writer.join();

  expect_answered_once_written();
  EXPECT_TRUE(started);
}

// A TMPDIR so deep that the package's path still fits the system's limit and
// the progress file's longer name does not.
fs::path deep_folder(const fs::path& from) {
  const std::size_t leaf = ("/NoluMoxleInstaller-" + std::to_string(::getuid())).size();
  const std::size_t target = PATH_MAX - 1 - std::string("/NoluMoxleSetup.lock").size() - 5 - leaf;
  fs::path folder = from;
  while (folder.string().size() < target) {
    const std::size_t room = target - folder.string().size();
    folder /= std::string(room > 201 ? 150 : room - 1, 'd');
  }
  return folder;
}

TEST_F(InstallStart, FailuresOnItsThreadRejectWithTheCodeAndFreeTheRun) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    std::string error;
  };
  const std::string damaged = "#!/bin/sh\nexit 1\n";
  const std::vector<Case> cases = {
      {"damaged package", [&] { services.package = damaged; }, "INSTALL_PAYLOAD_EXTRACT_FAILED"},
      {"package not writable", [&] { fs::create_directories(temp_folder() / "NoluMoxleSetup.exe"); },
       "INSTALL_PAYLOAD_EXTRACT_FAILED"},
      {"progress file not creatable", [&] { tmpdir = deep_folder(root / "deep"); },
       "INSTALL_PROGRESS_CHANNEL_FAILED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tmpdir = root / c.name;
    services.package = package;
    answers.clear();
    c.arrange();
    ASSERT_EQ(outcome(start((root / "x").string())), "ok");
    EXPECT_TRUE(answers.empty());
    run_install_thread();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].text, c.error);
    EXPECT_FALSE(state.running);
    EXPECT_TRUE(install_lock_free());
    EXPECT_FALSE(started);
    EXPECT_TRUE(phases.empty());
    EXPECT_EQ(current_installer_status(state).phase, "idle");
  }
  EXPECT_FALSE(fs::exists(root / "damaged package" / temp_folder().filename() / "NoluMoxleSetup.exe"))
      << "a damaged package is never written";
}

TEST_F(InstallStart, ChecksFailAtOnceWithoutAThread) {
  EXPECT_EQ(outcome(start("relative")), "INSTALL_PATH_INVALID");
  services.metadata = "{}";
  EXPECT_EQ(outcome(start((root / "x").string())), "INSTALL_PAYLOAD_MISSING");
  const std::string no_package_digest = R"({"main_binary_sha256":")" + std::string(64, 'a') + "\"}";
  services.metadata = no_package_digest;
  EXPECT_EQ(outcome(start((root / "x").string())), "INSTALL_PAYLOAD_EXTRACT_FAILED");
  EXPECT_FALSE(install_thread);
  EXPECT_FALSE(state.running);
  EXPECT_TRUE(install_lock_free());
  const std::vector<std::string> texts = {"INSTALL_PATH_INVALID", "INSTALL_PAYLOAD_MISSING",
                                          "INSTALL_PAYLOAD_EXTRACT_FAILED"};
  ASSERT_EQ(answers.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(answers[i].text, texts[i]);
}

TEST_F(InstallStart, RefusesASecondInstallerOfTheSameUser) {
  const int other = take_install_lock(*runtime);
  ASSERT_GE(other, 0);
  // A lock of another open file description stands for the other process.
  EXPECT_EQ(outcome(start((root / "x").string())), "INSTALL_ALREADY_RUNNING");
  EXPECT_FALSE(state.running);
  ::close(other);
}

TEST_F(InstallStart, InstallersOfOneUserShareOneLockWhateverTheirTemporaryFolder) {
  ASSERT_EQ(outcome(start((root / "x").string())), "ok");
  // A second installer of this user, in a session with another TMPDIR.
  InstallerRunState second;
  InstallStartServices elsewhere = services;
  elsewhere.env = [this](const std::string& name) {
    return name == "TMPDIR" ? std::optional<std::string>((root / "other-tmp").string()) : env_of(name);
  };
  const framework::Responder unanswered([](bool, nlohmann::ordered_json) {});
  EXPECT_EQ(
      outcome(start_silent_nsis_install(second, mode, request((root / "y").string()), elsewhere, unanswered)),
      "INSTALL_ALREADY_RUNNING");
  EXPECT_FALSE(second.running);
}

TEST_F(InstallStart, TheLockGoesToTheCacheFolderWhenTheRuntimeFolderIsNotPrivate) {
  const fs::path cache_lock = home() / ".cache" / "NoluMoxleInstaller" / "NoluMoxleSetup.lock";
  const struct {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"no runtime folder", [&] { runtime.reset(); }},
      {"open to others", [&] { fs::permissions(*runtime, fs::perms(0755)); }},
      {"a link",
       [&] {
         fs::create_directory_symlink(root / "runtime", root / "runtime-link");
         runtime = root / "runtime-link";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    state.running = false;
    ASSERT_EQ(outcome(start((root / "x").string())), "ok");
    ASSERT_TRUE(fs::exists(cache_lock));
    const int other = take_install_lock(cache_lock.parent_path());
    EXPECT_EQ(other, -1) << "the start holds the lock there";
    if (other >= 0) ::close(other);
    EXPECT_FALSE(fs::exists(root / "runtime" / "NoluMoxleSetup.lock"));
    EXPECT_FALSE(fs::exists(temp_folder() / "NoluMoxleSetup.lock"));
    run_install_thread();
    ASSERT_FALSE(locks.empty());
    ::close(locks.back());  // as the worker does when it ends
    locks.pop_back();
    runtime = root / "runtime";
    fs::permissions(*runtime, fs::perms::owner_all);
  }
  EXPECT_EQ(fs::status(cache_lock.parent_path()).permissions(), fs::perms::owner_all);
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

TEST_F(InstallStart, LaunchNeverWaitsOnAFifoPutInPlaceOfTheProgram) {
  const fs::path folder = root / "Nolu apps";
  fs::create_directories(folder);
  state.result = folder;
  const fs::path program = folder / "NoluMoxle.exe";
  const fs::path fifo = folder / "swap";
  std::ofstream(program) << "not the installed program";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  // The name changes between a regular file and a FIFO the whole time, as another process could do it.
  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop) (void)::renameat2(AT_FDCWD, program.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE);
  });
  auto launches = std::async(std::launch::async, [&] {
    std::set<std::string> outcomes;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!stop && std::chrono::steady_clock::now() < until)
      outcomes.insert(outcome(launch_installed_app(state, mode, "fr", metadata, [](std::string_view) {})));
    return outcomes;
  });
  const bool answered = launches.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  stop = true;
  swapper.join();
  // A launch waiting for a writer is let go, so that the test ends.
  while (launches.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready) {
    for (const fs::path& name : {program, fifo}) {
      const int writer = ::open(name.c_str(), O_WRONLY | O_NONBLOCK);
      if (writer >= 0) ::close(writer);
    }
  }
  ASSERT_TRUE(answered) << "a launch waited on the FIFO";
  for (const std::string& answer : launches.get())
    EXPECT_TRUE(answer == "INSTALLED_APP_MISSING" || answer == "INSTALL_FILE_REPLACE_FAILED") << answer;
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
  mode.args = {"-c", "ls /proc/$$/fd > '" + descriptors.string() + "'; echo \"$@\" > '" + out.string() + "'",
               "sh", "--installer-locale=jp"};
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
  EXPECT_EQ(open_descriptors.count(std::to_string(inheritable)), 0u)
      << "the shell's descriptor was passed on";
  EXPECT_EQ(log.back(), "launching installed app=" + (folder / "NoluMoxle.exe").string() +
                            " locale=fr ota_restart_requested=false");
}

}  // namespace
}  // namespace nolu::installer_shell
