// The uninstaller's commands through its dispatcher: status, events, the
// payload reader, the locale file, the start's refusal order and `busy`.
#include "uninstaller_shell/uninstaller_commands.h"

#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include <stdexcept>

#include "lib/commands/fake_command_context.h"
#include "uninstaller_shell/removal.h"

namespace nolu::uninstaller_shell {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct Answer {
  bool handled = false;
  bool ok = false;
  json value;
};

struct Emitted {
  std::string label, event, payload;
  bool busy_when_emitted = false;
};

class UninstallerCommands : public ::testing::Test {
 protected:
  UninstallerCommands() {
    root = fs::temp_directory_path() / ("nolu-uninstaller-commands-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "install");
    std::ofstream(root / "install/uninstall.exe") << "x";
    state = std::make_shared<UninstallerState>(root / "install");
    context->states[std::type_index(typeid(UninstallerState))] = state;
  }
  ~UninstallerCommands() override { fs::remove_all(root); }

  UninstallerCommandServices services() {
    UninstallerCommandServices s;
    s.find_running_app_pids = [this](const fs::path&) -> Result<std::vector<int>> {
      if (scan_error) return Error{*scan_error};
      return running;
    };
    s.request_app_exit = [this](const fs::path&) -> Status {
      if (exit_error) return Error{*exit_error};
      return ok_status();
    };
    s.remove_installation = [this](const fs::path& folder, bool erase) -> Status {
      removals.emplace_back(folder, erase);
      if (removal_throws) throw std::runtime_error("the disk went away");
      if (removal_error) return Error{*removal_error};
      return ok_status();
    };
    s.start_thread = [this](std::function<void()> task) { threads.push_back(std::move(task)); };
    s.emit = [this](const std::string& label, const std::string& event, const json& payload) {
      emitted.push_back({label, event, payload.dump(), state->busy.load()});
    };
    s.debug_log = [this](std::string_view line) { logged.emplace_back(line); };
    s.env = [this](const std::string& name) -> std::optional<std::string> {
      if (name == "APPDATA") return (root / "config").string();
      return std::nullopt;
    };
    return s;
  }

  Answer call(const std::string& command, json args = json::object()) {
    Answer answer;
    framework::Responder responder([&answer](bool ok, json value) {
      answer.ok = ok;
      answer.value = std::move(value);
    });
    auto table = std::make_shared<const std::vector<CommandRow>>(uninstaller_command_table(services()));
    answer.handled = uninstaller_invoke_handler(table, {"uninstaller-shell", command, std::move(args), 1},
                                                responder, context);
    context->run_tasks();
    return answer;
  }

  Answer start(json payload = {{"deleteUserData", false}}) {
    return call("start_silent_nsis_uninstall", {{"payload", std::move(payload)}});
  }

  void write_locale(const std::string& identifier, const std::string& bytes) {
    fs::create_directories(root / "config" / identifier);
    std::ofstream(root / "config" / identifier / "ui-locale.txt", std::ios::binary) << bytes;
  }

  fs::path root;
  std::shared_ptr<testing_support::FakeRecordsContext> context =
      std::make_shared<testing_support::FakeRecordsContext>();
  std::shared_ptr<UninstallerState> state;
  std::vector<int> running;
  std::optional<std::string> scan_error, exit_error, removal_error;
  bool removal_throws = false;
  std::vector<std::pair<fs::path, bool>> removals;
  std::vector<std::function<void()>> threads;
  std::vector<Emitted> emitted;
  std::vector<std::string> logged;
};

TEST_F(UninstallerCommands, StatusStartsIdleAsCompactJsonInFieldOrder) {
  const Answer answer = call("get_silent_nsis_uninstall_status");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(serialize_uninstaller_status(current_uninstaller_status(*state)),
            R"({"phase":"idle","percent":0,"message":"等待卸载"})");
  EXPECT_EQ(answer.value, json::parse(R"({"phase":"idle","percent":0,"message":"等待卸载"})"));
  EXPECT_TRUE(emitted.empty());
}

TEST_F(UninstallerCommands, ASuccessfulRemovalSendsThreeEventsAndClearsBusyLast) {
  ASSERT_TRUE(start({{"deleteUserData", true}, {"other", 1}}).ok);
  EXPECT_TRUE(state->busy.load());
  EXPECT_EQ(call("get_silent_nsis_uninstall_status").value["percent"], 5);
  ASSERT_EQ(threads.size(), 1u);
  threads[0]();
  ASSERT_EQ(emitted.size(), 3u);
  for (const Emitted& e : emitted) {
    EXPECT_EQ(e.label, "uninstaller-shell");
    EXPECT_EQ(e.event, "uninstaller://status");
    EXPECT_TRUE(e.busy_when_emitted);
  }
  EXPECT_EQ(json::parse(emitted[1].payload)["percent"], 35);
  EXPECT_EQ(json::parse(emitted[2].payload),
            json::parse(R"({"phase":"completed","percent":100,"message":"卸载完成"})"));
  EXPECT_FALSE(state->busy.load());
  EXPECT_EQ(removals, (std::vector<std::pair<fs::path, bool>>{{root / "install", true}}));
  EXPECT_TRUE(start().ok);  // accepted again once the worker is done
}

TEST_F(UninstallerCommands, AFailedRemovalStoresTheBareTextAndLogsIt) {
  removal_error = "无法删除 /x：busy";
  ASSERT_TRUE(start().ok);
  threads[0]();
  const Answer status = call("get_silent_nsis_uninstall_status");
  EXPECT_EQ(status.value, json({{"message", "无法删除 /x：busy"}, {"percent", 0}, {"phase", "failed"}}));
  EXPECT_EQ(logged, std::vector<std::string>{"uninstall failed: 无法删除 /x：busy"});
  EXPECT_FALSE(state->busy.load());
}

TEST_F(UninstallerCommands, AFaultInTheRemovalEndsItAsFailed) {
  removal_throws = true;
  ASSERT_TRUE(start().ok);
  threads[0]();
  const Answer status = call("get_silent_nsis_uninstall_status");
  EXPECT_EQ(status.value["phase"], "failed");
  EXPECT_NE(status.value["message"].get<std::string>().find("the disk went away"), std::string::npos);
  EXPECT_FALSE(state->busy.load()) << "the window may close again";
}

TEST_F(UninstallerCommands, StartRefusesInOrderAndLeavesStateUntouched) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    json payload;
    std::string error_part;
  };
  const Case cases[] = {
      {"payload not a record", [] {}, json("yes"), "StartUninstallPayload"},
      {"deleteUserData missing", [] {}, json::object(), "deleteUserData"},
      {"deleteUserData not boolean", [] {}, json{{"deleteUserData", "true"}}, "deleteUserData"},
      {"uninstall.exe missing (before the scan)",
       [this] {
         fs::remove(root / "install/uninstall.exe");
         scan_error = "scan";
       },
       json{{"deleteUserData", false}}, std::string(kUninstallerMissingError)},
      {"scan fails", [this] { scan_error = "无法检查运行中的程序：x"; }, json{{"deleteUserData", false}},
       "无法检查运行中的程序：x"},
      {"companion running (before busy)",
       [this] {
         running = {7};
         state->busy = true;
       },
       json{{"deleteUserData", false}}, "APP_RUNNING"},
      {"already running", [this] { state->busy = true; }, json{{"deleteUserData", false}},
       std::string(kRemovalAlreadyRunningError)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(root / "install/uninstall.exe") << "x";
    scan_error.reset();
    running.clear();
    state->busy = false;
    c.arrange();
    const bool busy_before = state->busy.load();
    const Answer answer = start(c.payload);
    ASSERT_FALSE(answer.ok);
    EXPECT_NE(answer.value.get<std::string>().find(c.error_part), std::string::npos) << answer.value;
    EXPECT_EQ(state->busy.load(), busy_before);
    EXPECT_TRUE(emitted.empty());
    EXPECT_TRUE(threads.empty());
  }
}

TEST_F(UninstallerCommands, RunningAndExitPassOnTheScan) {
  EXPECT_EQ(call("is_installed_app_running").value, false);
  running = {1, 2};
  EXPECT_EQ(call("is_installed_app_running").value, true);
  scan_error = "无法检查运行中的程序：x";
  EXPECT_EQ(call("is_installed_app_running").value, "无法检查运行中的程序：x");
  EXPECT_TRUE(call("exit_installed_app").value.is_null());
  exit_error = "APP_EXIT_TIMEOUT";
  const Answer exit = call("exit_installed_app");
  EXPECT_FALSE(exit.ok);
  EXPECT_EQ(exit.value, "APP_EXIT_TIMEOUT");
}

TEST_F(UninstallerCommands, InstalledLocaleIsReadFromTheEditionsFile) {
  struct Case {
    std::string bytes;
    bool domestic;
    json expected;
  };
  const Case cases[] = {
      {"fr\n", false, "fr"},
      {" de \r\n", false, "de"},
      {"FR", false, nullptr},
      {"\xEF\xBB\xBF"
       "fr",
       false, nullptr},
      {"zh", false, nullptr},
      {"fra", false, nullptr},
      {"zh", true, "zh"},
      {"en", true, nullptr},
  };
  for (const Case& c : cases) {
    write_locale(c.domestic ? "com.fendral.nolumoxle.cn" : "com.fendral.nolumoxle.global", c.bytes);
    const Answer answer = call("get_installed_app_locale", {{"domestic", c.domestic}});
    ASSERT_TRUE(answer.ok);
    EXPECT_EQ(answer.value, c.expected) << c.bytes;
  }
  fs::remove_all(root / "config");
  EXPECT_TRUE(call("get_installed_app_locale", {{"domestic", false}}).value.is_null());
  EXPECT_FALSE(call("get_installed_app_locale", json::object()).ok);
}

TEST_F(UninstallerCommands, SixNamesExactly) {
  EXPECT_EQ(uninstaller_command_table(services()).size(), 6u);
  EXPECT_FALSE(call("get_silent_nsis_status").handled);
  EXPECT_FALSE(call("Get_track_os_info").handled);
  EXPECT_EQ(call("get_track_os_info").value["os"], "Linux");
}

}  // namespace
}  // namespace nolu::uninstaller_shell
