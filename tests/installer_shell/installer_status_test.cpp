// The installer's status: its JSON form, the emitter's three effects and the
// error-code table the page translates.
#include "installer_shell/installer_status.h"

#include <set>

#include "setup_shells/shell_log_fixture.h"

namespace nolu::installer_shell {
namespace {

using setup_shells::testing_support::ShellLogFixture;

TEST(InstallerStatusJson, KeysInOrderCompact) {
  const std::vector<std::pair<InstallerStatus, std::string>> cases = {
      {idle_installer_status(), R"({"phase":"idle","percent":0,"message":"等待安装"})"},
      {{"preparing", 5, "正在准备安装"}, R"({"phase":"preparing","percent":5,"message":"正在准备安装"})"},
      {{"completed", 100, "安装完成"}, R"({"phase":"completed","percent":100,"message":"安装完成"})"},
      {{"failed", 0, "INSTALL_PROCESS_FAILED"},
       R"({"phase":"failed","percent":0,"message":"INSTALL_PROCESS_FAILED"})"},
      {{"x", 1, "quote \" and \\ stay JSON"},
       R"({"phase":"x","percent":1,"message":"quote \" and \\ stay JSON"})"},
  };
  for (const auto& [status, json] : cases) EXPECT_EQ(serialize_installer_status(status), json);
}

using StatusEmitter = ShellLogFixture;

TEST_F(StatusEmitter, StoresLogsAndEmitsToTheInstallerWindowOnly) {
  InstallerRunState state;
  std::vector<std::tuple<std::string, std::string, nlohmann::json>> sent;
  const StatusEventSink sink = [&](const std::string& label, const std::string& event,
                                   const nlohmann::json& p) { sent.emplace_back(label, event, p); };
  emit_installer_status(state, sink, "preparing", 5, "正在准备安装");
  emit_installer_status(state, sink, "failed", 0, "INSTALL_PROCESS_FAILED");

  const InstallerStatus now = current_installer_status(state);
  EXPECT_EQ(serialize_installer_status(now),
            R"({"phase":"failed","percent":0,"message":"INSTALL_PROCESS_FAILED"})");
  EXPECT_EQ(messages("installer-shell-debug.log"),
            "status phase=preparing percent=5 message=正在准备安装\n"
            "status phase=failed percent=0 message=INSTALL_PROCESS_FAILED\n");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(std::get<0>(sent[0]), "installer-shell");
  EXPECT_EQ(std::get<1>(sent[0]), "installer://status");
  EXPECT_EQ(std::get<2>(sent[0]),
            nlohmann::json::parse(R"({"phase":"preparing","percent":5,"message":"正在准备安装"})"));
}

TEST_F(StatusEmitter, AFailedEmitKeepsTheStatusAndItsLine) {
  InstallerRunState state;
  emit_installer_status(
      state,
      [](const std::string&, const std::string&, const nlohmann::json&) { throw std::runtime_error("gone"); },
      "installing", 40, "正在安装");
  EXPECT_EQ(current_installer_status(state).percent, 40);
  EXPECT_EQ(messages("installer-shell-debug.log"), "status phase=installing percent=40 message=正在安装\n");
}

TEST_F(StatusEmitter, FormatInstallErrorKeepsTheDetailInTheLog) {
  EXPECT_EQ(format_install_error("INSTALL_TEMP_DIR_FAILED", "Permission denied (os error 13)"),
            "INSTALL_TEMP_DIR_FAILED");
  EXPECT_EQ(messages("installer-shell-debug.log"),
            "INSTALL_TEMP_DIR_FAILED: Permission denied (os error 13)\n");
}

TEST(InstallerErrorCodes, BareUpperCaseAndUnique) {
  std::set<std::string_view> seen;
  for (std::string_view code : kInstallerErrorCodes) {
    EXPECT_TRUE(seen.insert(code).second) << code;
    EXPECT_EQ(code.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_"), std::string_view::npos) << code;
  }
  // The lock codes stay although plain mutexes never report a broken lock.
  EXPECT_TRUE(seen.contains("INSTALL_STATUS_UNAVAILABLE"));
  EXPECT_TRUE(seen.contains("INSTALL_RESULT_UNAVAILABLE"));
}

}  // namespace
}  // namespace nolu::installer_shell
