// The commands whose handlers the start-up wires into the table: the four
// statistics commands and the injected pointer-passthrough record.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "lib/commands/command_table.h"
#include "lib/commands/fake_command_context.h"
#include "lib/core/managed_flags.h"
#include "lib/core/shared_records.h"
#include "lib/input/passthrough_state.h"
#include "native_input_overlay/overlay_cursor_kind.h"
#include "updater/updater_runtime.h"

namespace nolu {
namespace {

using testing_support::Answer;
using testing_support::FakeCommandContext;
using testing_support::recording_responder;

class CommandWiring : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nolu-wiring-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    appdata = pattern;
    context->environment["APPDATA"] = appdata;
  }
  void TearDown() override { std::filesystem::remove_all(appdata); }

  std::shared_ptr<Answer> call(const std::string& command, const nlohmann::json& args,
                               const std::string& window = "main") {
    auto answer = std::make_shared<Answer>();
    dispatcher(framework::Invocation{window, command, args}, recording_responder(answer));
    EXPECT_EQ(answer->answers, 1) << command;
    return answer;
  }

  std::string appdata;
  std::shared_ptr<FakeCommandContext> context = std::make_shared<FakeCommandContext>();
  framework::CommandDispatcher dispatcher = make_command_dispatcher(context);
};

TEST_F(CommandWiring, statistics_commands_round_trip_through_the_table) {
  using nlohmann::json;
  EXPECT_EQ(call("load_key_press_count", {{"environment", "prod"}})->value, json(0));
  auto saved = call("save_key_press_count", {{"count", 41}, {"environment", "prod"}});
  EXPECT_TRUE(saved->ok) << saved->value;
  EXPECT_EQ(call("load_key_press_count", {{"environment", "prod"}})->value, json(41));
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(appdata) / context->identifier /
                                      "key_press_count_prod.dat"));

  ASSERT_TRUE(
      call("save_cumulative_click_count", {{"count", 9}, {"cuid", "u-1"}, {"environment", "prod"}})->ok);
  EXPECT_EQ(call("load_cumulative_click_count", {{"environment", "prod"}})->value.dump(),
            R"({"count":9,"cuid":"u-1","environment":"prod"})");

  auto refused = call("save_key_press_count", {{"count", 1}, {"environment", "../x"}});
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->value, "点击缓存环境标识无效");
}

TEST_F(CommandWiring, commands_taking_the_passthrough_record_need_it_registered) {
  auto missing = call("set_main_swallow_mouse", {{"enabled", true}});
  EXPECT_EQ(missing->value,
            "state `MainPassthroughState` is not managed for argument `state` of command "
            "`set_main_swallow_mouse`");
  // The popup runs on a worker, which hands the menu to the main thread.
  auto dock = std::make_shared<Answer>();
  dispatcher(framework::Invocation{"main", "popup_main_dock_context_menu", {{"x", 1}, {"y", 2}}},
             recording_responder(dock));
  for (auto& task : std::exchange(context->tasks, {})) task();
  EXPECT_EQ(dock->answers, 1);
  EXPECT_FALSE(dock->ok);

  auto state = context->manage<MainPassthroughState>();
  auto swallowed = call("set_main_swallow_mouse", {{"enabled", true}});
  EXPECT_TRUE(swallowed->ok) << swallowed->value;
  EXPECT_TRUE(state->swallow_mouse);
}

TEST_F(CommandWiring, hit_regions_are_stored_and_limited_without_a_pet_window) {
  using nlohmann::json;
  auto state = context->manage<MainPassthroughState>();
  json region = {{"left", 1}, {"top", 2}, {"width", 3}, {"height", 4}};
  auto stored = call("set_main_hit_region", {{"payload", {{"regions", json::array({region})}}}});
  EXPECT_TRUE(stored->ok) << stored->value;
  ASSERT_EQ(state->regions.size(), 1u);
  EXPECT_EQ(state->regions[0].height, 4);

  auto refused =
      call("set_main_hit_region", {{"payload", {{"regions", json(std::vector<json>(513, region))}}}});
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->value, "视觉区域候选最多 512 块");
  EXPECT_EQ(state->regions.size(), 1u);

  auto wrong = call("set_main_hit_region", {{"payload", {{"regions", json::array()}, {"nativeInput", 1}}}});
  EXPECT_FALSE(wrong->ok);

  EXPECT_TRUE(call("set_native_input_cursor", {{"kind", "pointer"}})->ok);
  EXPECT_EQ(native_input_cursor_kind.load(), 1);
  EXPECT_TRUE(call("set_native_input_cursor", {{"kind", "grab"}})->ok);
  EXPECT_EQ(native_input_cursor_kind.load(), 2);
  native_input_cursor_kind.store(0);
}

TEST_F(CommandWiring, the_update_window_commands_show_read_back_and_hide_the_notice) {
  const nlohmann::json detail = {{"currentVersion", "1.0.4"}, {"newVersion", "1.0.5"}, {"notes", "n"}};
  auto lock = context->manage<ForceUpdateLock>();
  auto stored = context->manage<AppUpdateDetailState>();
  context->manage<DeferredAppUpdateState>();
  context->manage<MaintenanceActiveState>();
  context->manage<MainPassthroughState>();
  EXPECT_EQ(call("get_app_update_detail", nlohmann::json::object())->value, nullptr);

  auto opened = std::make_shared<Answer>();
  dispatcher(framework::Invocation{"main", "open_update_window", {{"detail", detail}}},
             recording_responder(opened));
  context->run_tasks();
  EXPECT_EQ(opened->value, true);
  EXPECT_TRUE(lock->locked.load());
  EXPECT_TRUE(context->fake_desk.windows.at("update").visible);
  EXPECT_EQ(call("get_app_update_detail", nlohmann::json::object())->value.dump(), detail.dump());

  // The update page hides its own window.
  EXPECT_EQ(call("close_update_window", nlohmann::json::object(), "update")->value, nullptr);
  EXPECT_FALSE(context->fake_desk.windows.at("update").visible);
  EXPECT_TRUE(lock->locked.load());
}

TEST_F(CommandWiring, the_installer_download_checks_the_address_then_asks_what_it_names) {
  context->manage<updater::UpdaterRuntime>();
  context->environment["TMPDIR"] = appdata;
  auto run = [this](const std::string& url) {
    auto answer = std::make_shared<Answer>();
    dispatcher(framework::Invocation{"main", "download_and_open_installer", {{"url", url}}},
               recording_responder(answer));
    context->run_tasks();
    EXPECT_EQ(answer->answers, 1) << url;
    return answer->value.get<std::string>();
  };
  EXPECT_EQ(run(" \n\u3000"), "安装包下载地址为空");
  EXPECT_EQ(run("HTTPS://dl.example/setup"), "非法下载地址");
  EXPECT_EQ(run("http://127.0.0.1:1/setup.exe"), "非法下载地址: the address must use https");
  // Nothing listens on port 1 of the loopback address: the connection is refused at once.
  EXPECT_TRUE(run(" https://127.0.0.1:1/setup.exe ").starts_with("下载请求失败: "))
      << run("https://127.0.0.1:1/");
  EXPECT_TRUE(context->fake_desk.events.empty());
  EXPECT_TRUE(std::filesystem::is_empty(appdata));
}

}  // namespace
}  // namespace nolu
