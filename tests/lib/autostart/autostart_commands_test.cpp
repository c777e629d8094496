#include <gtest/gtest.h>

#include <algorithm>

#include "lib/commands/command_dispatcher.h"
#include "lib/commands/command_table.h"
#include "lib/commands/fake_command_context.h"

namespace nolu {
namespace {

using nlohmann::json;
using testing_support::Answer;
using testing_support::FakeCommandContext;
using testing_support::recording_responder;

class AutostartCommands : public testing::Test {
 protected:
  void SetUp() override {
    context->autostart.identifier = "com.fendral.nolumoxle.global";
    context->autostart.run_tool = [this](const std::string& tool,
                                         const std::vector<std::string>& args) -> Result<ToolRun> {
      runs.push_back(tool + " " + args.at(0));
      if (tool == "schtasks" && args[0] == "/Query") return ToolRun{task_exists ? 0 : 1, "", ""};
      return ToolRun{0, "", ""};
    };
    context->autostart.executable = [] {
      return Result<std::filesystem::path>(std::filesystem::path("/opt/x"));
    };
    context->autostart.write_task_file = [](const std::string&) {
      return Result<std::filesystem::path>(std::filesystem::path("/tmp/t.xml"));
    };
    context->autostart.remove_task_file = [](const std::filesystem::path&) {};
  }
  std::shared_ptr<Answer> call(const char* command, json args) {
    auto answer = std::make_shared<Answer>();
    dispatcher(framework::Invocation{"main", command, std::move(args)}, recording_responder(answer));
    return answer;
  }

  std::shared_ptr<FakeCommandContext> context = std::make_shared<FakeCommandContext>();
  framework::CommandDispatcher dispatcher = make_command_dispatcher(context);
  std::vector<std::string> runs;
  bool task_exists = false;
};

TEST_F(AutostartCommands, answer_synchronously_through_the_table) {
  auto query = call("is_elevated_autostart_enabled", json::object());
  EXPECT_EQ(query->answers, 1);
  EXPECT_EQ(query->value, false);
  task_exists = true;
  EXPECT_EQ(call("is_elevated_autostart_enabled", json::object())->value, true);

  auto set = call("set_elevated_autostart", {{"enabled", true}});
  EXPECT_TRUE(set->ok);
  EXPECT_EQ(set->value, nullptr);
  EXPECT_EQ(std::count(runs.begin(), runs.end(), "reg delete"), 5);
  EXPECT_EQ(runs.back(), "schtasks /Create");

  auto refused = call("set_elevated_autostart", {{"enabled", "yes"}});
  EXPECT_FALSE(refused->ok);
  EXPECT_NE(refused->value.get<std::string>().find("invalid args `enabled`"), std::string::npos);
}

}  // namespace
}  // namespace nolu
