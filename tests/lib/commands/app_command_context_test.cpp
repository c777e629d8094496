// The command context on the framework: commands are given the records the
// application manages, whoever managed them.
#include "lib/commands/app_command_context.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include "framework/app_core.h"
#include "lib/commands/fake_command_context.h"
#include "lib/core/managed_flags.h"
#include "lib/core/shared_records.h"
#include "lib/input/passthrough_state.h"

namespace nolu {
namespace {

using testing_support::Answer;
using testing_support::recording_responder;

std::shared_ptr<framework::AppCore> with_workers(std::shared_ptr<framework::AppCore> core) {
  core->pool = std::make_unique<framework::WorkerPool>(1);
  return core;
}

class AppCommands : public testing::Test {
 protected:
  std::shared_ptr<Answer> call(const std::string& command, const nlohmann::json& args = {}) {
    auto answer = std::make_shared<Answer>();
    dispatcher(framework::Invocation{"main", command, args.is_null() ? nlohmann::json::object() : args},
               recording_responder(answer));
    EXPECT_EQ(answer->answers, 1) << command;
    return answer;
  }
  /// A command that runs on the application's workers: its answer once given.
  std::shared_ptr<Answer> call_async(const std::string& command, const nlohmann::json& args) {
    auto answered = std::make_shared<std::promise<void>>();
    auto answer = std::make_shared<Answer>();
    dispatcher(framework::Invocation{"main", command, args},
               framework::Responder([answer, answered](bool ok, nlohmann::json value) {
                 ++answer->answers;
                 answer->ok = ok;
                 answer->value = std::move(value);
                 answered->set_value();
               }));
    EXPECT_EQ(answered->get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << command;
    return answer;
  }

  // The application's state without its Qt side: records and the handle are all the commands use here.
  framework::AppHandle app{with_workers(std::make_shared<framework::AppCore>())};
  framework::CommandDispatcher dispatcher = make_command_dispatcher(std::make_shared<AppCommandContext>(app));
};

TEST_F(AppCommands, a_record_managed_through_the_handle_reaches_the_commands) {
  EXPECT_EQ(call("has_maintenance_notice")->value,
            "state `MaintenanceActiveState` is not managed for argument `state` of command "
            "`has_maintenance_notice`");

  // As a feature's set-up step does: it knows the handle only.
  auto maintenance = std::make_shared<MaintenanceActiveState>();
  app.manage(maintenance);
  EXPECT_EQ(call("has_maintenance_notice")->value, false);
  maintenance->active = true;
  EXPECT_EQ(call("has_maintenance_notice")->value, true);

  // A second record of the type is dropped; commands keep seeing the first.
  app.manage(std::make_shared<MaintenanceActiveState>());
  EXPECT_EQ(call("has_maintenance_notice")->value, true);
}

TEST_F(AppCommands, records_of_features_still_to_come_are_looked_up_too) {
  const nlohmann::json point = {{"x", 1}, {"y", 2}};
  EXPECT_EQ(call_async("popup_main_dock_context_menu", point)->value,
            "state `DockMenuState` is not managed for argument `menuState` of command "
            "`popup_main_dock_context_menu`");
  app.manage(std::make_shared<DockMenuState>());
  EXPECT_EQ(call_async("popup_main_dock_context_menu", point)->value,
            "state `MainPassthroughState` is not managed for argument `passthrough` of command "
            "`popup_main_dock_context_menu`");
  app.manage(std::make_shared<MainPassthroughState>());
  // Past its arguments, the popup needs the menus' services, which set-up registers.
  EXPECT_EQ(call_async("popup_main_dock_context_menu", point)->value, "右键菜单未就绪");

  EXPECT_FALSE(call("get_app_update_detail")->ok);
  app.manage(std::make_shared<AppUpdateDetailState>());
  EXPECT_EQ(call("get_app_update_detail")->value, nullptr);
}

}  // namespace
}  // namespace nolu
