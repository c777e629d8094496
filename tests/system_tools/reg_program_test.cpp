// The `reg` program itself, started as the uninstaller starts it, on hive
// files it did not write.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/storage/temp_folder.h"

namespace nolu {
namespace {

using testing_support::read_file;
using testing_support::TempFolder;
using testing_support::write_file;

struct ProgramRun {
  int status = -1;  // as waitpid gives it
  std::string err;
};

// Runs the program with HOME and XDG_CONFIG_HOME in `home`; its standard error is collected in a file.
ProgramRun run_reg(const std::filesystem::path& home, const std::vector<std::string>& args) {
  const std::string err_file = (home / "reg.err").string();
  std::vector<std::string> env_text = {"HOME=" + home.string(), "XDG_CONFIG_HOME=" + (home / "config").string(),
                                       "PATH=/usr/bin:/bin"};
  std::vector<std::string> argv_text = {NOLU_REG_PROGRAM};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argv_text) argv.push_back(a.data());
  for (auto& e : env_text) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ProgramRun run;
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, NOLU_REG_PROGRAM, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  ::waitpid(pid, &run.status, 0);
  run.err = read_file(err_file);
  return run;
}

std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(RegProgram, a_hive_this_store_did_not_write_gives_its_clear_error_and_stays_as_it_was) {
  const std::vector<std::string> hives = {
      R"({"format":1})",
      R"({"format":null,"keys":[]})",
      R"({"format":["nolu-registry-1"],"keys":[]})",
      R"({"format":"nolu-registry-1","keys":)" + nested(100'000) + "}",
      R"({"format":"nolu-registry-1","keys":[{"path":"A","values":)" + nested(100'000) + "}]}",
      nested(100'000),
      R"({"format":"nolu-registry-1","format":"nolu-registry-1","keys":[]})",
  };
  for (const std::string& hive : hives) {
    TempFolder home;
    const auto file = home / "config" / "nolu-registry" / "HKEY_CURRENT_USER.json";
    write_file(file, hive);
    const ProgramRun run = run_reg(home.path(), {"delete", "HKCU\\Software\\Test", "/f"});
    const std::string shown = hive.substr(0, 60);
    if (!WIFEXITED(run.status)) {
      ADD_FAILURE() << shown << " ended the program by signal " << WTERMSIG(run.status);
      continue;
    }
    EXPECT_EQ(WEXITSTATUS(run.status), 1) << shown;
    EXPECT_TRUE(run.err.starts_with("ERROR: the registry file " + file.string() + " is damaged: "))
        << shown << "\n" << run.err;
    EXPECT_EQ(read_file(file), hive) << shown;
    // Only an install sets a damaged hive aside; the tool leaves it where the user finds it.
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path()))
      EXPECT_FALSE(entry.path().filename().string().starts_with("HKEY_CURRENT_USER.json.damaged-")) << shown;
  }
}

}  // namespace
}  // namespace nolu
