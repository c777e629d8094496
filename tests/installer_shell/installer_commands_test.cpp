// The installer's command table through its dispatcher: which names it
// answers, what each answers, and which calls stop at their arguments.
#include "installer_shell/installer_commands.h"

#include <gtest/gtest.h>

#include "installer_shell/installer_status.h"
#include "installer_shell/launch_mode.h"
#include "lib/commands/fake_command_context.h"

namespace nolu::installer_shell {
namespace {

using nlohmann::json;

struct Answer {
  bool handled = false;
  bool answered = false;
  bool ok = false;
  json value;
};

class InstallerCommands : public ::testing::Test {
 protected:
  InstallerCommands() {
    context.manage<InstallerRunState>();
    mode = context.manage<InstallerLaunchMode>();
  }

  Answer call(const std::string& command, json args = json::object()) {
    Answer answer;
    framework::Responder responder([&answer](bool ok, json value) {
      answer.ok = ok;
      answer.value = std::move(value);
    });
    const auto table = installer_command_table(services);
    answer.handled =
        installer_invoke_handler(table, {"installer-shell", command, std::move(args), 1}, responder, context);
    context.run_tasks();  // what runs on the pool
    // Read before the responder goes: one dropped unanswered answers for itself.
    answer.answered = responder.answered();
    return answer;
  }

  InstallerCommandServices services{
      .user_profile_languages = [this] { return registry; },
      .system_ui_languages = [this] { return system; },
      .debug_log = [this](std::string_view line) { logged.emplace_back(line); },
  };
  std::optional<std::u16string> registry;
  std::vector<std::string> system;
  std::vector<std::string> logged;
  testing_support::FakeRecordsContext context;
  std::shared_ptr<InstallerLaunchMode> mode;
};

TEST_F(InstallerCommands, SevenNamesExactly) {
  EXPECT_EQ(installer_command_table(services).size(), kInstallerCommandCount);
  for (const char* name : {"Get_track_os_info", "get_track_os_info ", "get_installer_launch_locale",
                           "write_app_log", "save_app_ui_locale", ""}) {
    const Answer answer = call(name);
    EXPECT_FALSE(answer.handled) << name;
    EXPECT_FALSE(answer.answered) << name;
  }
}

TEST_F(InstallerCommands, UnknownNamesGetTheUnknownCommandError) {
  std::string error;
  auto dispatcher = make_installer_dispatcher(installer_command_table(services),
                                              std::make_shared<testing_support::FakeRecordsContext>());
  dispatcher({"installer-shell", "get_installer_launch_locale", json::object(), 1},
             framework::Responder([&](bool ok, json value) { error = ok ? "" : value.get<std::string>(); }));
  EXPECT_EQ(error, "command get_installer_launch_locale not found");
}

TEST_F(InstallerCommands, TrackOsInfoIsLinux) {
  const Answer answer = call("get_track_os_info");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(answer.value["os"], "Linux");
  EXPECT_TRUE(answer.value["osVersion"].is_string());
}

TEST_F(InstallerCommands, LanguagesFromTheRegistryElseTheSystemAndLogged) {
  system = {"ja", "en-US"};
  EXPECT_EQ(call("get_preferred_system_ui_languages").value, json({"ja", "en-US"}));
  registry = std::u16string(u"fr-FR\0en-US\0\0", 13);
  EXPECT_EQ(call("get_preferred_system_ui_languages").value, json({"fr-FR", "en-US"}));
  registry.reset();
  system.clear();
  const Answer none = call("get_preferred_system_ui_languages");
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.value, json::array());
  EXPECT_EQ(logged, (std::vector<std::string>{R"(system preferred languages=["ja", "en-US"])",
                                              R"(system preferred languages=["fr-FR", "en-US"])",
                                              "system preferred languages=[]"}));
}

TEST_F(InstallerCommands, WhatReadsTheRegistryLeavesTheWindowThread) {
  // The registry may be held by another program for a while: the calling (window) thread never waits on it.
  bool read = false;
  services.user_profile_languages = [&] {
    read = true;
    return std::optional<std::u16string>(std::u16string(u"fr-FR\0\0", 7));
  };
  std::vector<std::string> answers;
  const framework::Responder responder(
      [&](bool ok, json value) { answers.push_back((ok ? "ok " : "error ") + value.dump()); });
  const auto table = installer_command_table(services);
  ASSERT_TRUE(installer_invoke_handler(
      table, {"installer-shell", "get_preferred_system_ui_languages", json::object(), 1}, responder,
      context));
  EXPECT_FALSE(read);
  EXPECT_TRUE(answers.empty());
  EXPECT_EQ(context.run_tasks(), 1u);
  EXPECT_TRUE(read);
  EXPECT_EQ(answers, std::vector<std::string>{R"(ok ["fr-FR"])"});

  // An update's start reads the folder from the registry.
  bool started = false;
  services.start_install = [&](InstallerRunState&, const InstallerLaunchMode&, const StartSilentNsisPayload&,
                               const framework::Responder& answer) -> Status {
    started = true;
    answer.resolve(nullptr);
    return ok_status();
  };
  const json payload = {{"installPath", ""},
                        {"createDesktopShortcut", true},
                        {"createStartMenuShortcut", true},
                        {"otaUpdate", true},
                        {"domestic", false},
                        {"locale", "en"}};
  ASSERT_TRUE(
      installer_invoke_handler(installer_command_table(services),
                               {"installer-shell", "start_silent_nsis_install", {{"payload", payload}}, 1},
                               framework::Responder([&](bool ok, json value) {
                                 answers.push_back((ok ? "ok " : "error ") + value.dump());
                               }),
                               context));
  EXPECT_FALSE(started);
  EXPECT_EQ(context.run_tasks(), 1u);
  EXPECT_TRUE(started);
  EXPECT_EQ(answers.back(), "ok null");
}

TEST_F(InstallerCommands, LaunchModeAndStatus) {
  EXPECT_EQ(call("get_installer_launch_mode").value, json({{"otaUpdate", false}}));
  mode->ota_update = true;
  EXPECT_EQ(call("get_installer_launch_mode").value, json({{"otaUpdate", true}}));
  EXPECT_EQ(call("get_silent_nsis_status").value,
            json({{"phase", "idle"}, {"percent", 0}, {"message", "等待安装"}}));
}

TEST_F(InstallerCommands, MissingRecordsNameTheirArgument) {
  testing_support::FakeRecordsContext empty;
  std::string error;
  framework::Responder responder([&](bool, json value) { error = value.get<std::string>(); });
  installer_invoke_handler(installer_command_table(services),
                           {"installer-shell", "get_silent_nsis_status", json::object(), 1}, responder,
                           empty);
  EXPECT_EQ(
      error,
      "state `InstallerRunState` is not managed for argument `state` of command `get_silent_nsis_status`");
}

TEST_F(InstallerCommands, BadArgumentsStopBeforeTheBody) {
  const json payload = {{"installPath", "/home/u/NoluMoxleGlobal"},
                        {"createDesktopShortcut", true},
                        {"createStartMenuShortcut", true},
                        {"domestic", false},
                        {"locale", "en"}};
  struct Case {
    std::string command;
    json args;
    std::string error;
  };
  json null_ota = payload;
  null_ota["otaUpdate"] = nullptr;
  const std::vector<Case> cases = {
      {"start_silent_nsis_install", json::object(),
       "command start_silent_nsis_install missing required key payload"},
      {"start_silent_nsis_install",
       {{"payload", null_ota}},
       "invalid args `payload` for command `start_silent_nsis_install`: invalid type: null, expected a "
       "boolean at "
       "`otaUpdate`"},
      {"inspect_install_directory",
       {{"payload", "/home/u"}},
       "invalid args `payload` for command `inspect_install_directory`: invalid type: string \"/home/u\", "
       "expected "
       "struct InspectInstallDirectoryPayload"},
      {"launch_installed_app",
       {{"locale", 3}},
       "invalid args `locale` for command `launch_installed_app`: invalid type: integer `3`, expected a "
       "string"},
      {"launch_installed_app", json::object(), "command launch_installed_app missing required key locale"},
  };
  for (const Case& c : cases) {
    const Answer answer = call(c.command, c.args);
    EXPECT_TRUE(answer.handled) << c.command;
    EXPECT_FALSE(answer.ok) << c.command;
    EXPECT_EQ(answer.value, c.error) << c.command;
  }
}

TEST_F(InstallerCommands, InstallCommandsAreNotAvailableYet) {
  const json payload = {{"installPath", "/home/u/NoluMoxleGlobal"},
                        {"createDesktopShortcut", true},
                        {"createStartMenuShortcut", true},
                        {"domestic", false},
                        {"locale", "en"}};
  for (const auto& [command, args] :
       std::vector<std::pair<std::string, json>>{{"start_silent_nsis_install", {{"payload", payload}}},
                                                 {"launch_installed_app", {{"locale", "en"}}}}) {
    const Answer answer = call(command, args);
    EXPECT_FALSE(answer.ok) << command;
    EXPECT_EQ(answer.value, "command " + command + " is not available yet");
  }
}

TEST_F(InstallerCommands, AStartedInstallAnswersLaterAndAFailedStartAtOnce) {
  const json payload = {{"installPath", "/home/u/NoluMoxleGlobal"},
                        {"createDesktopShortcut", true},
                        {"createStartMenuShortcut", true},
                        {"domestic", false},
                        {"locale", "en"}};
  std::optional<framework::Responder> handed;
  services.start_install = [&](InstallerRunState&, const InstallerLaunchMode&,
                               const StartSilentNsisPayload& request,
                               const framework::Responder& answer) -> Status {
    if (request.locale != "en") return fail("INSTALL_ALREADY_RUNNING");
    handed.emplace(answer);
    return ok_status();
  };
  std::vector<std::string> answers;
  const auto call_start = [&](const json& request) {
    installer_invoke_handler(installer_command_table(services),
                             {"installer-shell", "start_silent_nsis_install", {{"payload", request}}, 1},
                             framework::Responder([&answers](bool ok, json value) {
                               answers.push_back((ok ? "ok " : "error ") + value.dump());
                             }),
                             context);
    context.run_tasks();
  };

  json refused = payload;
  refused["locale"] = "fr";
  call_start(refused);
  EXPECT_EQ(answers, std::vector<std::string>{R"(error "INSTALL_ALREADY_RUNNING")"});

  call_start(payload);
  ASSERT_TRUE(handed);
  EXPECT_EQ(answers.size(), 1u) << "answered before the install said so";
  handed->resolve(nullptr);
  EXPECT_EQ(answers.back(), "ok null");
  handed->reject("late");
  EXPECT_EQ(answers.size(), 2u);
}

TEST_F(InstallerCommands, InspectInstallDirectoryAnswersTheFolderCheck) {
  const Answer missing =
      call("inspect_install_directory", {{"payload", {{"installPath", "/nolu-no-such/x"}}}});
  EXPECT_TRUE(missing.ok);
  EXPECT_EQ(missing.value, json({{"hasExistingInstallation", false}}));
  const Answer root = call("inspect_install_directory", {{"payload", {{"installPath", "/"}}}});
  EXPECT_FALSE(root.ok);
  EXPECT_EQ(root.value, "INSTALL_PATH_ROOT");
}

}  // namespace
}  // namespace nolu::installer_shell
