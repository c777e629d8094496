// The three hotkey commands through the command table, with the process's
// hotkey thread running over a fake desktop.
#include "custom_hotkeys/shortcut_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "custom_hotkeys/hotkey_window.h"
#include "custom_hotkeys/shortcuts_file.h"
#include "lib/commands/command_table.h"
#include "lib/commands/fake_command_context.h"
#include "platform/fake/fake_key_grab_source.h"

namespace nolu {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing_support::Answer;
using testing_support::FakeCommandContext;
using testing_support::recording_responder;

class ShortcutCommands : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nolu-shortcut-commands-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    store_current_shortcuts(process_hotkeys(), Shortcuts{});
  }
  void TearDown() override {
    if (thread.joinable()) {
      grabs.stop();
      thread.join();
    }
    fs::remove_all(folder);
  }

  void start_thread() {
    HotkeyWindowServices services;
    services.save = [this](const Shortcuts& s) { return save_shortcuts(folder, s); };
    services.emit = [](const std::string&, const json&) {};
    services.dispatch_f12 = [](std::string_view) {};
    thread = std::thread([this, services] {
      (void)run_hotkey_window(grabs, process_hotkeys(), process_hotkey_requests(), services);
    });
    while (send_hotkey_request(std::nullopt, HotkeyRequestMode::resume))
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }

  // As the settings tab calls them, from the panel window.
  std::shared_ptr<Answer> call(const std::string& command, const json& args) {
    auto answer = std::make_shared<Answer>();
    dispatcher(framework::Invocation{"panel", command, args}, recording_responder(answer));
    context->run_tasks();
    EXPECT_EQ(answer->answers, 1) << command;
    return answer;
  }

  fs::path folder;
  platform::FakeKeyGrabSource grabs;
  std::thread thread;
  std::shared_ptr<FakeCommandContext> context = std::make_shared<FakeCommandContext>();
  framework::CommandDispatcher dispatcher = make_command_dispatcher(context);
};

// Answers keep the order of the binding record: modifiers, then key.
const nlohmann::ordered_json kDefaults = nlohmann::ordered_json::parse(
    R"({"gameMode":{"modifiers":0,"key":118},"switchScreen":{"modifiers":0,"key":119},
        "togglePet":{"modifiers":0,"key":120}})");

TEST_F(ShortcutCommands, answer_without_a_hotkey_thread) {
  EXPECT_EQ(call("get_app_shortcuts", json::object())->value, kDefaults);
  auto invalid = call("set_app_shortcuts", {{"config", json::array({{4, 65}, {0, 119}, {0, 120}})}});
  EXPECT_FALSE(invalid->ok);
  EXPECT_EQ(invalid->value, "invalid");
  auto duplicate = call("set_app_shortcuts", {{"config", json::array({{2, 49}, {2, 49}, {0, 120}})}});
  EXPECT_EQ(duplicate->value, "duplicate");
  EXPECT_EQ(call("set_app_shortcuts", {{"config", kDefaults}})->value, "unavailable");
  EXPECT_EQ(call("set_shortcut_capture", {{"active", true}})->value, "unavailable");
}

TEST_F(ShortcutCommands, refuse_a_config_of_the_wrong_shape_before_running) {
  for (const json& config :
       {json::array({{0, 118}, {0, 119}, {0, 120}, {0, 121}}), json::array({{0, 118}, {0, 119}, {0, -120}}),
        json::parse(R"({"gameMode":[0,118],"switchScreen":[0,119]})"), json("F7")}) {
    auto answer = call("set_app_shortcuts", {{"config", config}});
    EXPECT_FALSE(answer->ok);
    EXPECT_EQ(
        answer->value.get<std::string>().rfind("invalid args `config` for command `set_app_shortcuts`", 0),
        0u)
        << answer->value;
  }
}

TEST_F(ShortcutCommands, apply_and_capture_go_through_the_hotkey_thread) {
  start_thread();
  const json wanted = json::parse(
      R"({"gameMode":[0,118],"switchScreen":{"key":119,"modifiers":0,"note":"kept out"},"togglePet":[3,75]})");
  auto applied = call("set_app_shortcuts", {{"config", wanted}});
  EXPECT_TRUE(applied->ok) << applied->value;
  EXPECT_EQ(applied->value, nullptr);
  EXPECT_EQ(load_shortcuts(folder), (Shortcuts{{0, 118}, {0, 119}, {3, 75}}));
  EXPECT_EQ(call("get_app_shortcuts", json::object())->value["togglePet"],
            nlohmann::ordered_json::parse(R"({"modifiers":3,"key":75})"));

  grabs.hold_elsewhere(platform::KeyCombo{3, 0x4C});
  auto occupied = call("set_app_shortcuts", {{"config", json::array({{0, 118}, {0, 119}, {3, 0x4C}})}});
  EXPECT_EQ(occupied->value, "occupied");
  EXPECT_EQ(load_shortcuts(folder), (Shortcuts{{0, 118}, {0, 119}, {3, 75}}))
      << "the file keeps its bindings";

  EXPECT_EQ(call("set_shortcut_capture", {{"active", true}})->value, nullptr);
  EXPECT_TRUE(hotkeys_suspended());
  EXPECT_TRUE(grabs.grabbed().empty());
  EXPECT_EQ(call("set_shortcut_capture", {{"active", true}})->value, nullptr);
  EXPECT_EQ(call("set_shortcut_capture", {{"active", false}})->value, nullptr);
  EXPECT_FALSE(hotkeys_suspended()) << "two suspends, one resume";
  EXPECT_EQ(grabs.grabbed().size(), 3u);
}

}  // namespace
}  // namespace nolu
