// A program that is told to exit right after its start, while its workers
// are still busy, ends with its code every time: no crash, no hang.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ProbeRun {
  pid_t pid = 0;
  std::string errors_file;
  int status = -1;
  std::string errors;
};

class AppExit : public testing::Test {
 protected:
  void SetUp() override {
    probe = fs::read_symlink("/proc/self/exe").parent_path() / "nolu_app_exit_probe";
    ASSERT_TRUE(fs::exists(probe)) << probe;
    char pattern[] = "/tmp/nolu-app-exit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home = pattern;
  }
  void TearDown() override { fs::remove_all(home); }

  // Starts the probe without a display, its data under a private home of its own.
  ProbeRun start_probe(int run_number, int busy_ms, int bound_ms) {
    ProbeRun run;
    const fs::path run_home = home / std::to_string(run_number);
    fs::create_directories(run_home);
    run.errors_file = (run_home / "stderr.txt").string();
    std::vector<std::string> env = {"HOME=" + run_home.string(), "QT_QPA_PLATFORM=offscreen",
                                    "QTWEBENGINE_DISABLE_SANDBOX=1", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = probe.string(), busy = std::to_string(busy_ms), bound = std::to_string(bound_ms);
    char* argv[] = {program.data(), busy.data(), bound.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, run.errors_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    if (posix_spawn(&run.pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) run.pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    return run;
  }

  static void finish(ProbeRun& run) {
    if (run.pid > 0) waitpid(run.pid, &run.status, 0);
    std::ifstream in(run.errors_file);
    std::stringstream text;
    text << in.rdbuf();
    run.errors = text.str();
  }

  fs::path probe;
  fs::path home;
};

TEST_F(AppExit, exit_right_after_start_while_workers_run_ends_cleanly_every_time) {
  // Five programs at a time: each start brings up the web engine, which takes a while.
  constexpr int kRuns = 50, kAtOnce = 5;
  for (int first = 0; first < kRuns; first += kAtOnce) {
    std::vector<ProbeRun> runs;
    for (int i = first; i < first + kAtOnce; ++i) {
      // Most workers finish within the bound and are joined; every fifth outlives it and is left.
      const bool outlives = i % 5 == 4;
      runs.push_back(outlives ? start_probe(i, 400, 50) : start_probe(i, 150, 2000));
    }
    for (int i = 0; i < kAtOnce; ++i) {
      ProbeRun& run = runs[i];
      finish(run);
      const int number = first + i;
      ASSERT_GT(run.pid, 0) << "run " << number << " did not start";
      ASSERT_TRUE(WIFEXITED(run.status)) << "run " << number << " ended by signal "
                                         << (WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0) << ":\n"
                                         << run.errors;
      ASSERT_EQ(WEXITSTATUS(run.status), 0) << "run " << number << ":\n" << run.errors;
    }
  }
}

}  // namespace
