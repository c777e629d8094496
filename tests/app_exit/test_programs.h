#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app_exit/running_app_pids.h"

namespace nolu::app_exit::test_support {

namespace fs = std::filesystem;

struct Start {
  bool ignore_term = false;
  uid_t as_user = static_cast<uid_t>(-1);
};

// Temporary installation folders holding a copy of sleep(1) named as the
// program, and the processes started from them; whatever still runs at the
// end is killed and reaped.
struct TestPrograms {
  fs::path root;
  std::vector<pid_t> children;

  TestPrograms() {
    std::string pattern = (fs::temp_directory_path() / "nolu-app-exit-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    fs::permissions(root, fs::perms(0755));
  }
  ~TestPrograms() {
    for (pid_t pid : children) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
  }

  fs::path folder(const std::string& name) {
    const fs::path path = root / name;
    fs::create_directories(path);
    fs::permissions(path, fs::perms(0755));
    if (!fs::exists(path / kAppImageName)) fs::copy_file("/bin/sleep", path / kAppImageName);
    return path;
  }

  // Starts `program` and waits until it runs its own image, not this one's.
  pid_t start(const fs::path& program, Start how = {}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      if (how.ignore_term) ::signal(SIGTERM, SIG_IGN);
      if (how.as_user != static_cast<uid_t>(-1) && ::setuid(how.as_user) != 0) ::_exit(126);
      ::execl(program.c_str(), program.c_str(), "60", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    children.push_back(pid);
    const fs::path exe = "/proc/" + std::to_string(pid) + "/exe";
    // A loaded machine may take a while to run the exec.
    for (int i = 0; i < 2000; ++i) {
      std::error_code error;
      if (fs::read_symlink(exe, error) == fs::canonical(program)) return pid;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ADD_FAILURE() << program << " did not start";
    return pid;
  }

  // Whether the child has not ended yet (reaps it when it has).
  bool still_running(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

  // Whether the child ends within a second (reaping it). An ending process
  // leaves the scan (its program is unmapped) a moment before its parent can
  // reap it.
  bool ends_soon(pid_t pid) {
    for (int i = 0; i < 200; ++i) {
      if (!still_running(pid)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
};

}  // namespace nolu::app_exit::test_support
