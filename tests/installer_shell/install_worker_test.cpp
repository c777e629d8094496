#include "installer_shell/install_worker.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include <fcntl.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "installer_shell/executable_digest.h"
#include "lib/core/install_lock.h"

namespace nolu::installer_shell {
namespace {

namespace fs = std::filesystem;

std::string digest_of(const std::string& bytes) {
  ExecutableDigester digester;
  digester.update(bytes);
  return digester.finish().raw;
}

struct Emitted {
  std::string phase;
  int percent;
  std::string message;
  bool running;
};

// A scripted package: a shell script that writes progress lines, puts the
// program file in place and ends as told.
class InstallWorker : public ::testing::Test {
 protected:
  fs::path root;
  InstallerRunState state;
  std::vector<Emitted> emitted;
  std::vector<std::string> log;
  std::vector<std::string> saved_locales;
  Status exit_answer = ok_status();
  const std::string program_bytes = "the installed program";

  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "nolu-worker-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    state.running = true;
  }
  void TearDown() override { fs::remove_all(root); }

  SilentInstallJob job_for(const std::string& script_body) {
    const std::string script = "#!/bin/sh\n" + script_body;
    SilentInstallJob job;
    job.install_dir = root / "Nolu apps";
    job.installer_path = root / "NoluMoxleSetup.exe";
    job.progress_path = root / "nsis-progress-1-2.status";
    std::ofstream(job.installer_path) << script;
    fs::permissions(job.installer_path, fs::perms(0700));
    std::ofstream(job.progress_path);
    job.package_sha256 = digest_of(script);
    job.expected_main_binary_sha256 = digest_of(program_bytes);
    job.locale = "fr";
    job.app_identifier = "com.fendral.nolumoxle.global";
    return job;
  }

  InstallWorkerServices services() {
    InstallWorkerServices s;
    s.emit_status = [this](const std::string&, const std::string&, const nlohmann::json& payload) {
      emitted.push_back({payload["phase"], payload["percent"], payload["message"], state.running.load()});
    };
    s.debug_log = [this](std::string_view line) { log.emplace_back(line); };
    s.request_app_exit = [this](const fs::path&) { return exit_answer; };
    s.save_locale = [this](std::string_view id, std::string_view locale) {
      saved_locales.push_back(std::string(id) + "=" + std::string(locale));
      return ok_status();
    };
    s.progress_poll = std::chrono::milliseconds(5);
    s.replace_limit = std::chrono::milliseconds(300);
    s.replace_pause = std::chrono::milliseconds(50);
    return s;
  }

  std::string put_program() {
    return "mkdir -p \"$DIR\" && printf '%s' '" + program_bytes + "' > \"$DIR/NoluMoxle.exe\"\n";
  }
  // The script's install folder: the value of its last argument.
  static std::string find_dir() { return "for a; do DIR=\"${a#/D=}\"; done\n"; }

  bool logged(std::string_view line) { return std::find(log.begin(), log.end(), line) != log.end(); }
};

TEST_F(InstallWorker, FollowsTheProgressToACompletedInstall) {
  SilentInstallJob job = job_for(find_dir() +
                                 "P=\"${2#/PROGRESSFILE=}\"\n"
                                 "printf '30|main-binary\\r\\n' > \"$P\"; sleep 0.2\n" +
                                 put_program() + "printf '45|resources\\r\\n' > \"$P\"; sleep 0.2\nexit 0\n");
  const SilentInstallJob copy = job;
  run_silent_install_worker(state, job, services());

  ASSERT_GE(emitted.size(), 4u);
  EXPECT_EQ(emitted[0].phase + "/" + std::to_string(emitted[0].percent), "preparing/10");
  EXPECT_EQ(emitted[1].phase + "/" + std::to_string(emitted[1].percent), "installing/15");
  EXPECT_EQ(emitted.back().phase, "completed");
  EXPECT_TRUE(emitted.back().running) << "the flag is cleared after the final status";
  EXPECT_FALSE(state.running);
  bool saw_resources = false;
  for (const Emitted& e : emitted) saw_resources |= e.message == "正在写入资源文件" && e.percent == 45;
  EXPECT_TRUE(saw_resources);
  EXPECT_EQ(state.result, copy.install_dir);
  EXPECT_EQ(saved_locales, std::vector<std::string>{"com.fendral.nolumoxle.global=fr"});
  EXPECT_FALSE(fs::exists(copy.installer_path));
  EXPECT_FALSE(fs::exists(copy.progress_path));
  EXPECT_TRUE(logged("embedded NSIS exited successfully; installed executable hash verified"));
}

TEST_F(InstallWorker, MapsEachFailureToItsCode) {
  const struct {
    std::string body;
    const char* code;
    const char* line;
  } cases[] = {
      {"exit 73\n", "INSTALL_FILE_REPLACE_FAILED", "embedded NSIS exited with Some(73)"},
      {"exit 2\n", "INSTALL_PROCESS_FAILED", "embedded NSIS exited with Some(2)"},
      {"kill -TERM $$\n", "INSTALL_PROCESS_FAILED", nullptr},
      {"exit 0\n", "INSTALL_MAIN_BINARY_MISSING", nullptr},
      {find_dir() + "mkdir -p \"$DIR\"; echo other > \"$DIR/NoluMoxle.exe\"\n", "INSTALL_FILE_REPLACE_FAILED",
       nullptr},
  };
  for (const auto& c : cases) {
    emitted.clear();
    log.clear();
    state.running = true;
    run_silent_install_worker(state, job_for(c.body), services());
    ASSERT_FALSE(emitted.empty());
    EXPECT_EQ(emitted.back().phase, "failed") << c.body;
    EXPECT_EQ(emitted.back().message, c.code) << c.body;
    if (c.line) EXPECT_TRUE(logged(c.line)) << c.body;
    EXPECT_FALSE(state.running);
    EXPECT_FALSE(state.result);
  }
  EXPECT_TRUE(saved_locales.empty());
}

TEST_F(InstallWorker, NeverStartsAPackageThatIsNotTheExtractedOne) {
  SilentInstallJob job = job_for(find_dir() + put_program());
  std::ofstream(job.installer_path, std::ios::app) << "touch \"" << (root / "ran").string() << "\"\n";
  run_silent_install_worker(state, job, services());
  EXPECT_EQ(emitted.back().message, "INSTALL_PROCESS_START_FAILED");
  EXPECT_FALSE(fs::exists(root / "ran"));
}

TEST_F(InstallWorker, StopsWhenTheRunningProgramStays) {
  exit_answer = fail("APP_EXIT_TIMEOUT");
  run_silent_install_worker(state, job_for("exit 0\n"), services());
  EXPECT_EQ(emitted.back().message, "APP_EXIT_TIMEOUT");
  EXPECT_TRUE(logged("target app exit failed: APP_EXIT_TIMEOUT"));

  SilentInstallJob update = job_for("exit 0\n");
  update.ota_update = true;
  state.running = true;
  run_silent_install_worker(state, update, services());
  EXPECT_EQ(emitted.back().message, "INSTALL_FILE_REPLACE_FAILED");

  exit_answer = fail("无法检查运行中的程序：x");
  state.running = true;
  run_silent_install_worker(state, job_for("exit 0\n"), services());
  EXPECT_EQ(emitted.back().message, "APP_EXIT_FAILED");
}

TEST_F(InstallWorker, GivesUpWhileTheProgramFileIsInUse) {
  SilentInstallJob job = job_for("exit 0\n");
  fs::create_directories(job.install_dir);
  fs::copy_file("/bin/sleep", job.install_dir / "NoluMoxle.exe");
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl((job.install_dir / "NoluMoxle.exe").c_str(), "NoluMoxle.exe", "30", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int i = 0; i < 2000 && fs::read_symlink("/proc/" + std::to_string(pid) + "/exe") !=
                                  job.install_dir / "NoluMoxle.exe";
       ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));

  run_silent_install_worker(state, job, services());
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(emitted.back().message, "INSTALL_FILE_REPLACE_FAILED");
  ASSERT_FALSE(log.empty());
  bool busy = false;
  for (const std::string& line : log)
    busy |= line.starts_with("target executable is not replaceable at ") &&
            line.find("(os error 26)") != std::string::npos;
  EXPECT_TRUE(busy) << "ETXTBSY names the program in use";
}

// Runs `task` on a thread that the permissions of files hold back even as root
// (capabilities are per thread): what the user of a normal account meets.
void run_without_file_override(const std::function<void()>& task) {
  std::thread([&] {
    if (::geteuid() == 0) {
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      __user_cap_data_struct data[2]{};
      ASSERT_EQ(::syscall(SYS_capget, &header, data), 0);
      for (int bit : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) data[bit / 32].effective &= ~(1u << (bit % 32));
      ASSERT_EQ(::syscall(SYS_capset, &header, data), 0);
    }
    task();
  }).join();
}

TEST_F(InstallWorker, SaysWhenTheFolderCannotBeReachedInsteadOfInUse) {
  fs::create_directory(root / "closed");
  const struct {
    fs::path folder;
    const char* code;
  } cases[] = {
      {root / std::string(300, 'n') / "Nolu apps", "INSTALL_PATH_TOO_LONG"},
      {root / "closed" / "Nolu apps", "INSTALL_PATH_ACCESS_DENIED"},
  };
  fs::permissions(root / "closed", fs::perms::none);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    emitted.clear();
    log.clear();
    state.running = true;
    SilentInstallJob job = job_for("touch \"" + (root / "ran").string() + "\"\n");
    job.install_dir = c.folder;
    run_without_file_override([&] { run_silent_install_worker(state, job, services()); });
    ASSERT_FALSE(emitted.empty());
    EXPECT_EQ(emitted.back().phase, "failed");
    EXPECT_EQ(emitted.back().message, c.code);
    EXPECT_FALSE(fs::exists(root / "ran")) << "the package never starts";
    EXPECT_FALSE(state.running);
  }
  fs::permissions(root / "closed", fs::perms::owner_all);
}

TEST_F(InstallWorker, AFifoInPlaceOfTheProgramFailsVerificationAtOnce) {
  // Nothing ever writes into the FIFO: a verification that opened it would wait for ever.
  SilentInstallJob job = job_for(find_dir() + "mkdir -p \"$DIR\" && mkfifo \"$DIR/NoluMoxle.exe\"\nexit 0\n");
  run_silent_install_worker(state, job, services());
  EXPECT_EQ(emitted.back().message, "INSTALL_FILE_REPLACE_FAILED");
  EXPECT_FALSE(state.running);
}

TEST_F(InstallWorker, StartsThePackageWithItsStreamsImageAndTheLockOnly) {
  // A descriptor of the shell without close-on-exec, as the web engine's may be.
  const int leaked = ::open((root / "leaked").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(leaked, 0);
  const fs::path lock_folder = root / "lock";
  fs::create_directory(lock_folder);
  const int lock = take_install_lock(lock_folder);
  ASSERT_GE(lock, 0);
  SilentInstallJob job =
      job_for(find_dir() + put_program() +
              "for fd in /proc/$$/fd/*; do echo \"${fd##*/} $(readlink \"$fd\")\"; done > \"" +
              (root / "fds").string() + "\"\nexit 0\n");
  job.lock_fd = lock;
  const std::string image = job.installer_path.string();
  run_silent_install_worker(state, job, services());
  ::close(leaked);
  EXPECT_EQ(emitted.back().phase, "completed");

  std::ifstream listing(root / "fds");
  std::map<int, std::string> open;
  for (std::string line; std::getline(listing, line);) {
    const auto blank = line.find(' ');
    open[std::stoi(line.substr(0, blank))] = line.substr(blank + 1);
  }
  EXPECT_EQ(open[3], (lock_folder / "NoluMoxleSetup.lock").string());
  EXPECT_EQ(open[4], image);
  // Beyond these only what the script's own shell opens (its script again, pipes of its commands).
  for (const auto& [fd, target] : open)
    EXPECT_NE(target, (root / "leaked").string())
        << "the shell's descriptor " << fd << " reached the package";
  ::close(lock);
}

TEST_F(InstallWorker, WithoutALockNoDescriptorOfTheShellTakesItsPlace) {
  // The shell's own descriptor 3, without close-on-exec, where the lock goes when there is one.
  const int saved = ::fcntl(3, F_DUPFD_CLOEXEC, 10);
  const int leaked = ::open((root / "leaked").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(leaked, 0);
  ASSERT_EQ(::dup2(leaked, 3), 3);
  if (leaked != 3) ::close(leaked);
  SilentInstallJob job =
      job_for(find_dir() + put_program() +
              "for fd in /proc/$$/fd/*; do echo \"${fd##*/} $(readlink \"$fd\")\"; done > \"" +
              (root / "fds").string() + "\"\nexit 0\n");
  run_silent_install_worker(state, job, services());
  if (saved >= 0) {
    ::dup2(saved, 3);
    ::close(saved);
  } else {
    ::close(3);
  }
  EXPECT_EQ(emitted.back().phase, "completed");

  std::ifstream listing(root / "fds");
  bool listed = false;
  for (std::string line; std::getline(listing, line);) {
    listed = true;
    EXPECT_EQ(line.find((root / "leaked").string()), std::string::npos) << "reached the package: " << line;
  }
  EXPECT_TRUE(listed);
}

TEST_F(InstallWorker, AFaultEndsTheRunAsFailed) {
  InstallWorkerServices faulty = services();
  faulty.request_app_exit = [](const fs::path&) -> Status { throw std::runtime_error("the scan broke"); };
  run_silent_install_worker(state, job_for("exit 0\n"), faulty);
  EXPECT_EQ(emitted.back().phase, "failed");
  EXPECT_EQ(emitted.back().message, "INSTALL_PROCESS_FAILED");
  EXPECT_FALSE(state.running);
  EXPECT_TRUE(logged("install worker failed: the scan broke"));
}

TEST(PackageArgv, PassesOneSwitchPerArgumentWithTheFolderLast) {
  SilentInstallJob job;
  job.progress_path = "/tmp/x y/p.status";
  job.install_dir = "/opt/Nolu Moxle";
  EXPECT_EQ(package_argv(job),
            (std::vector<std::string>{"/S", "/PROGRESSFILE=/tmp/x y/p.status", "/DESKTOPSHORTCUT=1",
                                      "/STARTMENUSHORTCUT=1", "/D=/opt/Nolu Moxle"}));
  job.ota_update = true;
  job.forwarded_args = {"--autostart", "a b"};
  EXPECT_EQ(package_argv(job),
            (std::vector<std::string>{"/S", "/PROGRESSFILE=/tmp/x y/p.status", "/P", "/UPDATE", "/ARGS",
                                      "--autostart", "a b", "/D=/opt/Nolu Moxle"}));
}

}  // namespace
}  // namespace nolu::installer_shell
