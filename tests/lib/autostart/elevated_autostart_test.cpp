#include "lib/autostart/elevated_autostart.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "lib/autostart/task_definition.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;

struct ToolCall {
  std::string tool;
  std::vector<std::string> args;
};

// Answers schtasks runs from a script (in order), reg runs with exit 1, and records every call.
struct FakeSystem {
  std::vector<ToolCall> calls;
  std::deque<Result<ToolRun>> schtasks_answers;
  Result<fs::path> executable = fs::path("/opt/nolu/NoluMoxle.exe");
  std::optional<std::string> write_error;
  std::map<std::string, std::string> files;  // written task files still present
  std::vector<std::string> files_at_create;  // the task file's bytes when /Create ran

  AutostartServices services(const std::string& identifier = "com.fendral.nolumoxle.global") {
    AutostartServices s;
    s.identifier = identifier;
    s.run_tool = [this](const std::string& tool, const std::vector<std::string>& args) -> Result<ToolRun> {
      calls.push_back({tool, args});
      if (tool == "reg")
        return ToolRun{1, "", "ERROR: The system was unable to find the specified registry key or value."};
      if (!args.empty() && args[0] == "/Create" && files.count(args.back()))
        files_at_create.push_back(files[args.back()]);
      if (schtasks_answers.empty()) return ToolRun{0, "SUCCESS", ""};
      auto answer = schtasks_answers.front();
      schtasks_answers.pop_front();
      return answer;
    };
    s.executable = [this] { return executable; };
    s.write_task_file = [this](const std::string& bytes) -> Result<fs::path> {
      if (write_error) return fail(*write_error);
      const std::string path = "/run/user/1/nolumoxle-elevated-autostart-77.xml";
      files[path] = bytes;
      return fs::path(path);
    };
    s.remove_task_file = [this](const fs::path& path) { files.erase(path.string()); };
    return s;
  }

  std::vector<ToolCall> schtasks_calls() const {
    std::vector<ToolCall> found;
    for (const ToolCall& call : calls)
      if (call.tool == "schtasks") found.push_back(call);
    return found;
  }
};

const std::vector<std::string> kRegValues = {"nolumoxle", "NoluMoxle", "NoluMoxleGlobal", "Nolu Moxle",
                                             "Nolu Moxle Global"};

std::string error_of(const Status& status) { return status ? "null" : status.error(); }

TEST(ElevatedAutostart, both_switches_delete_the_five_run_values_first_in_order) {
  for (bool enabled : {true, false}) {
    FakeSystem system;
    EXPECT_EQ(error_of(set_elevated_autostart(system.services(), enabled)), "null");
    ASSERT_GE(system.calls.size(), 6u);
    for (std::size_t i = 0; i < kRegValues.size(); ++i) {
      EXPECT_EQ(system.calls[i].tool, "reg");
      EXPECT_EQ(system.calls[i].args,
                (std::vector<std::string>{"delete", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                          "/v", kRegValues[i], "/f"}));
    }
    EXPECT_EQ(system.calls[5].tool, "schtasks");
  }
}

TEST(ElevatedAutostart, enabling_creates_the_task_from_a_file_that_is_gone_afterwards) {
  for (bool create_fails : {false, true}) {
    FakeSystem system;
    if (create_fails)
      system.schtasks_answers.push_back(ToolRun{1, "  out text\n", "\tERROR: Access is denied.\r\n"});
    const std::string answer =
        error_of(set_elevated_autostart(system.services("com.fendral.nolumoxle.cn"), true));
    EXPECT_EQ(answer,
              create_fails ? "schtasks create failed (exit=1): ERROR: Access is denied. out text" : "null");
    ASSERT_EQ(system.schtasks_calls().size(), 1u);
    EXPECT_EQ(system.schtasks_calls()[0].args,
              (std::vector<std::string>{"/Create", "/F", "/TN", "NoluMoxle\\ElevatedAutostart", "/XML",
                                        "/run/user/1/nolumoxle-elevated-autostart-77.xml"}));
    ASSERT_EQ(system.files_at_create.size(), 1u);
    EXPECT_EQ(system.files_at_create[0],
              *task_definition_file("Nolu Moxle elevated autostart (align requireAdministrator)",
                                    "/opt/nolu/NoluMoxle.exe"));
    EXPECT_TRUE(system.files.empty()) << "the definition file is deleted after the create run";
  }
}

TEST(ElevatedAutostart, enabling_fails_early_without_a_usable_program_path_or_file) {
  struct Case {
    std::function<void(FakeSystem&)> arrange;
    std::string answer;
  };
  const Case cases[] = {
      {[](FakeSystem& s) { s.executable = fail("No such file or directory"); },
       "current_exe failed: No such file or directory"},
      {[](FakeSystem& s) { s.executable = fs::path("/opt/\xff/NoluMoxle"); }, "exe path is not valid UTF-8"},
      {[](FakeSystem& s) { s.write_error = "Permission denied"; },
       "write task xml failed: Permission denied"},
  };
  for (const Case& c : cases) {
    FakeSystem system;
    c.arrange(system);
    EXPECT_EQ(error_of(set_elevated_autostart(system.services(), true)), c.answer);
    EXPECT_TRUE(system.schtasks_calls().empty());
    EXPECT_EQ(system.calls.size(), 5u) << "the Run values are gone in every case";
  }
}

TEST(ElevatedAutostart, a_tool_that_cannot_start_answers_the_spawn_error) {
  FakeSystem system;
  system.schtasks_answers.push_back(fail("timed out"));
  EXPECT_EQ(error_of(set_elevated_autostart(system.services(), true)), "schtasks spawn failed: timed out");
  EXPECT_TRUE(system.files.empty());

  FakeSystem query;
  query.schtasks_answers.push_back(fail("No such file or directory"));
  auto answer = query_elevated_autostart_task(query.services());
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "schtasks spawn failed: No such file or directory");
}

struct DeleteCase {
  const char* name;
  ToolRun delete_run;
  std::optional<ToolRun> follow_up;  // the query after an unknown wording
  std::string answer;
};

TEST(ElevatedAutostart, disabling_treats_a_missing_task_as_deleted) {
  const DeleteCase cases[] = {
      {"deleted", {0, "SUCCESS: deleted", ""}, std::nullopt, "null"},
      {"english", {1, "", "ERROR: The system cannot find the file specified.\r\n"}, std::nullopt, "null"},
      {"chinese", {1, "", "错误: 系统找不到指定的文件。"}, std::nullopt, "null"},
      {"code", {1, "ERROR: 0x80070002", ""}, std::nullopt, "null"},
      {"other wording, task gone", {1, "", "ERROR: Something else."}, ToolRun{1, "", ""}, "null"},
      {"other wording, task still there",
       {5, " out ", "ERROR: Access is denied. "},
       ToolRun{0, "TaskName: x", ""},
       "schtasks delete failed (exit=5): ERROR: Access is denied. out"},
  };
  for (const DeleteCase& c : cases) {
    FakeSystem system;
    system.schtasks_answers.push_back(c.delete_run);
    if (c.follow_up) system.schtasks_answers.push_back(*c.follow_up);
    EXPECT_EQ(error_of(set_elevated_autostart(system.services(), false)), c.answer) << c.name;
    const auto runs = system.schtasks_calls();
    ASSERT_EQ(runs.size(), c.follow_up ? 2u : 1u) << c.name;
    EXPECT_EQ(runs[0].args,
              (std::vector<std::string>{"/Delete", "/F", "/TN", "NoluMoxleGlobal\\ElevatedAutostart"}));
    if (c.follow_up) {
      EXPECT_EQ(runs[1].args, (std::vector<std::string>{"/Query", "/TN", "NoluMoxleGlobal\\ElevatedAutostart",
                                                        "/FO", "LIST"}));
    }
  }
}

TEST(ElevatedAutostart, the_follow_up_query_that_cannot_start_answers_its_error) {
  FakeSystem system;
  system.schtasks_answers.push_back(ToolRun{1, "", "ERROR: Something else."});
  system.schtasks_answers.push_back(fail("timed out"));
  EXPECT_EQ(error_of(set_elevated_autostart(system.services(), false)), "schtasks spawn failed: timed out");
}

TEST(ElevatedAutostart, the_query_answers_whether_schtasks_found_the_task) {
  for (int exit_code : {0, 1}) {
    FakeSystem system;
    system.schtasks_answers.push_back(ToolRun{exit_code, "", ""});
    auto answer = query_elevated_autostart_task(system.services("com.fendral.nolumoxle.cn"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer.value(), exit_code == 0);
    EXPECT_EQ(system.calls.at(0).args,
              (std::vector<std::string>{"/Query", "/TN", "NoluMoxle\\ElevatedAutostart", "/FO", "LIST"}));
  }
}

TEST(ElevatedAutostart, describe_command_failure_trims_both_outputs) {
  EXPECT_EQ(describe_command_failure("p", ToolRun{-9, "\n o \n", ""}), "p (exit=-9):  o");
  EXPECT_EQ(describe_command_failure("p", ToolRun{2, "", " e\xff "}), "p (exit=2): e\xEF\xBF\xBD ");
}

}  // namespace
}  // namespace nolu
