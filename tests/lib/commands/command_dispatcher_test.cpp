#include "lib/commands/command_dispatcher.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "lib/commands/command_table.h"
#include "lib/commands/fake_command_context.h"
#include "lib/core/managed_flags.h"
#include "lib/core/shared_records.h"
#include "lib/input/passthrough_state.h"
#include "native_input_overlay/overlay_cursor_kind.h"
#include "updater/updater_runtime.h"

namespace nolu {
namespace {

// Fifteen texts: menu labels that read.
#define MENU_LABELS R"(["a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"])"

using testing_support::Answer;
using testing_support::FakeCommandContext;
using testing_support::recording_responder;

// The window a call comes from: the first of those a row names, else the pet window.
std::string caller_of(const std::string& command) {
  const CommandRow* row = find_command(command);
  return row != nullptr && !row->callers.empty() ? std::string(row->callers.front()) : "main";
}

class Dispatcher : public testing::Test {
 protected:
  // Sends one call from a window that may make it; runs queued asynchronous tasks only when asked.
  std::shared_ptr<Answer> call(const std::string& command, const std::string& args_text = "{}",
                               bool run_tasks = true) {
    auto parsed = strict_json::parse(args_text);
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    auto answer = std::make_shared<Answer>();
    dispatcher(framework::Invocation{caller_of(command), command, parsed.value()},
               recording_responder(answer));
    if (run_tasks) context->run_tasks();
    return answer;
  }
  std::string error_of(const std::string& command, const std::string& args_text = "{}") {
    auto answer = call(command, args_text);
    EXPECT_EQ(answer->answers, 1) << command;
    EXPECT_FALSE(answer->ok) << command << " answered " << answer->value.dump();
    return answer->value.is_string() ? answer->value.get<std::string>() : answer->value.dump();
  }
  nlohmann::json value_of(const std::string& command, const std::string& args_text = "{}") {
    auto answer = call(command, args_text);
    EXPECT_EQ(answer->answers, 1) << command;
    EXPECT_TRUE(answer->ok) << command << " failed: " << answer->value.dump();
    return answer->value;
  }

  std::shared_ptr<FakeCommandContext> context = std::make_shared<FakeCommandContext>();
  framework::CommandDispatcher dispatcher = make_command_dispatcher(context);
};

TEST(CommandTable, holds_63_names_of_which_ten_run_asynchronously) {
  auto rows = command_table();
  ASSERT_EQ(rows.size(), kCommandCount);
  std::set<std::string_view> names, async;
  std::set<std::size_t> lengths;
  for (const CommandRow& row : rows) {
    names.insert(row.name);
    lengths.insert(row.name.size());
    if (row.run == RunMode::async) async.insert(row.name);
    EXPECT_EQ(find_command(row.name), &row) << row.name;
  }
  EXPECT_EQ(names.size(), kCommandCount);
  EXPECT_EQ(async,
            (std::set<std::string_view>{"check_app_update", "set_app_shortcuts", "open_panel_window",
                                        "open_login_window", "open_update_window", "show_toast_overlay",
                                        "set_shortcut_capture", "get_boot_diagnostics",
                                        "download_and_open_installer", "popup_main_dock_context_menu"}));
  EXPECT_EQ(lengths, (std::set<std::size_t>{5,  8,  13, 16, 17, 18, 19, 20, 21, 22, 23,
                                            25, 26, 27, 28, 29, 30, 32, 33, 35, 40}));
}

TEST_F(Dispatcher, refuses_names_that_are_not_exactly_in_the_table) {
  const std::string unknown[] = {
      "",
      "gree",                                       // 4 bytes
      "greets",                                     // one more letter
      "Greet",                                      // other case
      "greet ",                                     // trailing blank
      " greet",                                     // leading blank
      "get_app_shortcut",                           // one letter short of get_app_shortcuts
      "get_app_shortcutss",                         //
      "GET_TRACK_OS_INFO",                          //
      "hide_main_after_maintenance_notice_readyy",  // 41 bytes
      std::string("greet\0", 6),
      "plugin:app|version",
  };
  for (const std::string& name : unknown) {
    auto answer = std::make_shared<Answer>();
    framework::Responder responder = recording_responder(answer);
    EXPECT_FALSE(
        invoke_handler(framework::Invocation{"main", name, nlohmann::json::object()}, responder, context))
        << name;
    EXPECT_FALSE(responder.answered()) << "invoke_handler answered an unknown name";
    EXPECT_EQ(error_of(name), "command " + name + " not found");
  }
}

TEST_F(Dispatcher, first_unreadable_argument_decides) {
  // count is read before cuid and environment.
  EXPECT_EQ(error_of("save_cumulative_click_count"),
            "command save_cumulative_click_count missing required key count");
  EXPECT_EQ(error_of("save_cumulative_click_count", R"({"cuid": 5, "count": -1})"),
            "invalid args `count` for command `save_cumulative_click_count`: "
            "invalid value: integer `-1`, expected u64");
  EXPECT_EQ(error_of("save_cumulative_click_count", R"({"count": 1, "environment": 5})"),
            "command save_cumulative_click_count missing required key cuid");
  EXPECT_EQ(error_of("save_cumulative_click_count", R"({"count": 1, "cuid": "c", "environment": 5})"),
            "invalid args `environment` for command `save_cumulative_click_count`: "
            "invalid type: integer `5`, expected a string");
  EXPECT_EQ(error_of("sync_native_menu", R"({"labels": )" MENU_LABELS R"(, "petScale": "x"})"),
            "command sync_native_menu missing required key petDockVisible");
}

struct ArgumentCase {
  const char* command;
  const char* args;
  const char* error;  // nullptr: the arguments are read and the handler runs
};

class ArgumentTypes : public Dispatcher, public testing::WithParamInterface<ArgumentCase> {
 protected:
  // The states and the data folder the program gives its commands, so calls that read well run their handler.
  void SetUp() override {
    context->manage<MainPassthroughState>();
    context->manage<DockMenuState>();
    // The forced update turns the dock popup into a no-op, so its calls need no desktop.
    context->manage<ForceUpdateLock>()->locked = true;
    char pattern[] = "/tmp/nolu-dispatcher-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    appdata = pattern;
    context->environment["APPDATA"] = appdata;
  }
  void TearDown() override { std::filesystem::remove_all(appdata); }

  std::string appdata;
};

TEST_P(ArgumentTypes, accept_and_refuse_by_the_type_rules) {
  const ArgumentCase& c = GetParam();
  auto answer = call(c.command, c.args);
  ASSERT_EQ(answer->answers, 1);
  std::string text = answer->value.is_string() ? answer->value.get<std::string>() : answer->value.dump();
  if (c.error == nullptr) {
    // Reading succeeded: the call reached its handler, which may be one whose thread the
    // test does not run (the hotkeys answer "unavailable").
    EXPECT_TRUE(answer->ok || text == "unavailable") << c.args << ": " << text;
  } else {
    EXPECT_FALSE(answer->ok) << c.args;
    EXPECT_NE(text.find(c.error), std::string::npos) << c.args << ": " << text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArgumentTypes,
    testing::Values(
        // count
        ArgumentCase{"save_key_press_count", R"({"count": 18446744073709551615, "environment": "p"})",
                     nullptr},
        ArgumentCase{"save_key_press_count", R"({"count": 0, "environment": "p"})", nullptr},
        ArgumentCase{"save_key_press_count", R"({"count": 18446744073709551616, "environment": "p"})",
                     "invalid args `count`"},
        ArgumentCase{"save_key_press_count", R"({"count": -1, "environment": "p"})", "expected u64"},
        ArgumentCase{"save_key_press_count", R"({"count": 1.5, "environment": "p"})", "floating point `1.5`"},
        ArgumentCase{"save_key_press_count", R"({"count": 5.0, "environment": "p"})", "floating point `5.0`"},
        ArgumentCase{"save_key_press_count", R"({"count": 5e0, "environment": "p"})", "floating point"},
        ArgumentCase{"save_key_press_count", R"({"count": "5", "environment": "p"})", "string \"5\""},
        ArgumentCase{"save_key_press_count", R"({"count": null, "environment": "p"})", "invalid type: null"},
        // string and boolean: null is refused like any other wrong kind
        ArgumentCase{"greet", R"({"name": null})",
                     "invalid args `name` for command `greet`: invalid type: null"},
        ArgumentCase{"greet", R"({"name": 5})", "expected a string"},
        ArgumentCase{"set_shortcut_capture", R"({"active": true})", nullptr},
        ArgumentCase{"set_shortcut_capture", R"({"active": null})", "expected a boolean"},
        ArgumentCase{"set_shortcut_capture", R"({"active": "true"})", "expected a boolean"},
        ArgumentCase{"set_shortcut_capture", R"({"active": 1})", "expected a boolean"},
        // optional u32 and optional boolean: missing or null is absent
        ArgumentCase{"sync_native_menu",
                     R"({"labels": )" MENU_LABELS R"(, "petDockVisible": true, "petScale": null})", nullptr},
        ArgumentCase{"sync_native_menu", R"({"labels": )" MENU_LABELS R"(, "petDockVisible": false,
                                             "petScale": 4294967295, "windowOpacity": 0,
                                             "windowPassthrough": false, "gameMode": null})",
                     nullptr},
        ArgumentCase{"sync_native_menu",
                     R"({"labels": )" MENU_LABELS R"(, "petDockVisible": true, "petScale": 4294967296})",
                     "invalid args `petScale` for command `sync_native_menu`: invalid value"},
        ArgumentCase{"sync_native_menu",
                     R"({"labels": )" MENU_LABELS R"(, "petDockVisible": true, "windowOpacity": -1})",
                     "invalid args `windowOpacity`"},
        ArgumentCase{"sync_native_menu",
                     R"({"labels": )" MENU_LABELS R"(, "petDockVisible": true, "petScale": 1.5})",
                     "floating point"},
        ArgumentCase{"sync_native_menu",
                     R"({"labels": )" MENU_LABELS R"(, "petDockVisible": true, "gameMode": 0})",
                     "invalid args `gameMode`"},
        ArgumentCase{
            "sync_native_menu", R"({"labels": null, "petDockVisible": true})",
            "invalid args `labels` for command `sync_native_menu`: invalid type: null, expected struct "
            "NativeMenuLabels"},
        ArgumentCase{"set_main_force_cursor_ignore", R"({"enabled": true, "stableRgnHit": 1})",
                     "invalid args `stableRgnHit`"},
        ArgumentCase{"open_login_window", R"({"intent": "show"})", nullptr},
        ArgumentCase{"open_login_window", R"({"intent": 1})", "invalid args `intent`"},
        // number: any JSON number
        ArgumentCase{"popup_main_dock_context_menu", R"({"x": 10, "y": -2.5})", nullptr},
        ArgumentCase{"popup_main_dock_context_menu", R"({"x": "10", "y": 1})", "expected f64"},
        // records
        ArgumentCase{"apply_main_window_position",
                     R"({"payload": {"alwaysOnTop": true, "position": "topLeft", "applyPosition": true}})",
                     nullptr},
        ArgumentCase{"apply_main_window_position", R"({"payload": [true, "topLeft", true]})", nullptr},
        ArgumentCase{"apply_main_window_position", R"({"payload": [true, "topLeft"]})", "invalid length 2"},
        ArgumentCase{"apply_main_window_position", R"({"payload": null})",
                     "expected struct ApplyPositionPayload"},
        ArgumentCase{"apply_main_window_position", "{}", "missing required key payload"},
        ArgumentCase{"open_panel_window", R"({"payload": {}})", nullptr},
        ArgumentCase{"open_panel_window", R"({"payload": null})", "expected struct OpenPanelWindowPayload"},
        ArgumentCase{
            "set_main_hit_region", R"({"payload": {"regions": [], "inputRegions": "x"}})",
            "invalid args `payload` for command `set_main_hit_region`: invalid type: string \"x\", expected "
            "a sequence at `inputRegions`"},
        ArgumentCase{"open_update_window", R"({"detail": {"currentVersion": "1", "newVersion": "2"}})",
                     "missing field `notes`"},
        ArgumentCase{"resize_login_window_to_content",
                     R"({"payload": {"width": 1, "height": 2, "keepPosition": null}})",
                     "expected a boolean at `keepPosition`"},
        ArgumentCase{"set_app_shortcuts", R"({"config": 3})", "expected struct Shortcuts"},
        // keys a command does not read are ignored
        ArgumentCase{"greet", R"({"name": "a", "extra": 1})", nullptr}));

TEST_F(Dispatcher, arguments_that_are_not_an_object_refuse_only_commands_with_json_arguments) {
  auto answer = std::make_shared<Answer>();
  dispatcher(framework::Invocation{"main", "write_app_log", nlohmann::json::array({"info", "x"})},
             recording_responder(answer));
  ASSERT_EQ(answer->answers, 1);
  EXPECT_FALSE(answer->ok);
  EXPECT_NE(answer->value.get<std::string>().find("invalid args `level` for command `write_app_log`"),
            std::string::npos);

  auto os = std::make_shared<Answer>();
  dispatcher(framework::Invocation{"main", "get_track_os_info", "raw bytes"}, recording_responder(os));
  EXPECT_TRUE(os->ok);
}

TEST_F(Dispatcher, write_app_log_writes_one_record_with_target_app) {
  EXPECT_EQ(value_of("write_app_log", R"({"level": "warn", "message": "a\nb"})"), nullptr);
  EXPECT_EQ(value_of("write_app_log", R"({"level": {"error": null}, "message": ""})"), nullptr);
  ASSERT_EQ(context->logged.size(), 2u);
  EXPECT_EQ(context->logged[0].level, LogLevel::warn);
  EXPECT_EQ(context->logged[0].target, "app");
  EXPECT_EQ(context->logged[0].message, "a\nb");  // the sink escapes it; the record is the message as sent
  EXPECT_EQ(context->logged[1].level, LogLevel::error);

  EXPECT_NE(
      error_of("write_app_log", R"({"level": "debug", "message": "m"})").find("unknown variant `debug`"),
      std::string::npos);
  EXPECT_EQ(error_of("write_app_log", R"({"level": "info"})"),
            "command write_app_log missing required key message");
  EXPECT_EQ(context->logged.size(), 2u);
}

TEST_F(Dispatcher, a_fault_in_a_handler_is_answered_as_an_error_once) {
  context->log_fault = "disk on fire";
  auto answer = call("write_app_log", R"({"level": "info", "message": "m"})");
  EXPECT_EQ(answer->answers, 1);
  EXPECT_FALSE(answer->ok);
  EXPECT_EQ(answer->value, "command write_app_log failed: disk on fire");
}

TEST_F(Dispatcher, asynchronous_commands_answer_from_their_task) {
  auto answer = call("open_update_window", R"({"detail": 5})", /*run_tasks=*/false);
  EXPECT_EQ(answer->answers, 0);
  ASSERT_EQ(context->tasks.size(), 1u);
  context->run_tasks();
  EXPECT_EQ(answer->answers, 1);
  EXPECT_FALSE(answer->ok);
  EXPECT_NE(answer->value.get<std::string>().find("invalid args `detail` for command `open_update_window`"),
            std::string::npos);

  auto later = call("get_boot_diagnostics", "{}", /*run_tasks=*/false);
  EXPECT_EQ(later->answers, 0);
  context->tasks.clear();  // the runtime drops the task: the call is still answered once
  EXPECT_EQ(later->answers, 1);
  EXPECT_FALSE(later->ok);
}

TEST_F(Dispatcher, synchronous_commands_answer_before_returning) {
  auto answer = call("is_internal_testing_build", "{}", /*run_tasks=*/false);
  EXPECT_EQ(answer->answers, 1);
  EXPECT_TRUE(context->tasks.empty());
}

TEST_F(Dispatcher, build_flags_are_off) {
  EXPECT_EQ(value_of("is_internal_testing_build"), false);
  EXPECT_EQ(value_of("is_devtools_hotkeys_build"), false);
}

TEST_F(Dispatcher, greet_inserts_the_name) {
  EXPECT_NE(value_of("greet", R"({"name": "Ada \"x\""})").get<std::string>().find("Ada \"x\""),
            std::string::npos);
}

TEST_F(Dispatcher, the_installer_download_reads_its_address_before_the_task) {
  context->manage<updater::UpdaterRuntime>();
  EXPECT_EQ(error_of("download_and_open_installer"),
            "command download_and_open_installer missing required key url");
  EXPECT_EQ(error_of("download_and_open_installer", R"({"url": 7})"),
            "invalid args `url` for command `download_and_open_installer`: "
            "invalid type: integer `7`, expected a string");
  EXPECT_TRUE(context->tasks.empty());
}

// Admits the tasks of asynchronous calls up to a number, recording on which workers each was asked for.
class AdmittingContext : public FakeCommandContext {
 public:
  Status run_call_task(const CallingDocument& caller, framework::Workers workers,
                       std::function<void()> task) override {
    asked.push_back({caller.window_label, workers});
    if (admitted == room) return fail("this page already has 2 calls waiting or running on the worker pool");
    ++admitted;
    run_async(std::move(task));
    return ok_status();
  }
  std::vector<std::pair<std::string, framework::Workers>> asked;
  int room = 0;
  int admitted = 0;
};

TEST(DispatcherWorkers, network_calls_wait_outside_the_pool_and_a_refused_task_is_answered_with_the_reason) {
  auto context = std::make_shared<AdmittingContext>();
  context->manage<updater::UpdaterRuntime>();
  const framework::CommandDispatcher dispatcher = make_command_dispatcher(context);
  auto send = [&](const std::string& command, nlohmann::json args) {
    auto answer = std::make_shared<Answer>();
    dispatcher(framework::Invocation{"main", command, std::move(args), 3}, recording_responder(answer));
    return answer;
  };
  const auto refused = send("get_boot_diagnostics", nlohmann::json::object());
  EXPECT_EQ(refused->answers, 1);
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->value,
            "command get_boot_diagnostics refused: this page already has 2 calls waiting or "
            "running on the worker pool");
  EXPECT_TRUE(context->tasks.empty());

  context->room = 3;
  send("check_app_update", {{"endpoint", ""}});
  send("download_and_open_installer", {{"url", ""}});
  const auto admitted = send("get_boot_diagnostics", nlohmann::json::object());
  EXPECT_EQ(context->run_tasks(), 3u);
  // Answered by its handler now, whatever the fake probes give it.
  EXPECT_EQ(admitted->answers, 1);
  EXPECT_NE(admitted->value, refused->value);
  using framework::Workers;
  EXPECT_EQ(context->asked, (std::vector<std::pair<std::string, Workers>>{{"main", Workers::pool},
                                                                          {"main", Workers::outside},
                                                                          {"main", Workers::outside},
                                                                          {"main", Workers::pool}}));
}

TEST_F(Dispatcher, managed_states_are_refused_until_registered) {
  EXPECT_EQ(error_of("has_maintenance_notice"),
            "state `MaintenanceActiveState` is not managed for argument `state` of command "
            "`has_maintenance_notice`");
  EXPECT_EQ(error_of("open_maintenance_notice", R"({"payload": null})"),
            "state `MaintenanceActiveState` is not managed for argument `state` of command "
            "`open_maintenance_notice`");
  EXPECT_EQ(value_of("is_force_update_locked"), false);

  auto maintenance = context->manage<MaintenanceActiveState>();
  auto lock = context->manage<ForceUpdateLock>();
  EXPECT_EQ(value_of("has_maintenance_notice"), false);
  maintenance->active = true;
  lock->locked = true;
  EXPECT_EQ(value_of("has_maintenance_notice"), true);
  EXPECT_EQ(value_of("is_force_update_locked"), true);
  // Each record a command takes is asked for, in the order of its arguments.
  EXPECT_EQ(error_of("open_maintenance_notice", R"({"payload": null})"),
            "state `MaintenanceNoticeState` is not managed for argument `payloadState` of command "
            "`open_maintenance_notice`");
  context->manage<MaintenanceNoticeState>();

  // With its state registered, a missing or null payload reads as none (the command then runs and
  // finds no desktop to show the notice on); a short array is refused.
  EXPECT_EQ(error_of("open_maintenance_notice"), "maintenance notice not available");
  EXPECT_EQ(error_of("open_maintenance_notice", R"({"payload": null})"), "maintenance notice not available");
  EXPECT_NE(
      error_of("open_maintenance_notice", "{\"payload\": [null, null, null, null]}").find("invalid length 4"),
      std::string::npos);
}

TEST_F(Dispatcher, set_native_input_cursor_maps_the_page_kinds) {
  const std::pair<const char*, std::uint8_t> cases[] = {
      {"pointer", 1}, {"grab", 2}, {"grabbing", 2}, {"Pointer", 0}, {"", 0}, {"pointer ", 0}, {"default", 0}};
  for (const auto& [kind, expected] : cases) {
    native_input_cursor_kind = 9;
    EXPECT_EQ(value_of("set_native_input_cursor", nlohmann::json{{"kind", kind}}.dump()), nullptr);
    EXPECT_EQ(native_input_cursor_kind.load(), expected) << kind;
  }
}

TEST_F(Dispatcher, taskbar_insets_at_a_point_come_from_the_nearest_monitor) {
  context->monitor = MonitorAreas{{-1920, 0, 0, 1080}, {-1900, 0, 0, 1040}};
  auto insets = value_of("get_taskbar_insets_at_point", R"({"payload": [-5000, 7]})");
  EXPECT_EQ(insets, (nlohmann::json{{"left", 20.0}, {"top", 0.0}, {"right", 0.0}, {"bottom", 40.0}}));
  ASSERT_EQ(context->asked_points.size(), 1u);
  EXPECT_EQ(context->asked_points[0], std::make_pair(-5000, 7));

  // A work area larger than its monitor gives no negative inset; no monitor gives zeros.
  context->monitor = MonitorAreas{{0, 0, 100, 100}, {-10, 5, 110, 100}};
  EXPECT_EQ(value_of("get_taskbar_insets_at_point", R"({"payload": {"x": 1, "y": 1}})"),
            (nlohmann::json{{"left", 0.0}, {"top", 5.0}, {"right", 0.0}, {"bottom", 0.0}}));
  context->monitor.reset();
  EXPECT_EQ(value_of("get_taskbar_insets_at_point", R"({"payload": {"x": 1, "y": 1}})"),
            (nlohmann::json{{"left", 0.0}, {"top", 0.0}, {"right", 0.0}, {"bottom", 0.0}}));
  EXPECT_NE(error_of("get_taskbar_insets_at_point", R"({"payload": {"x": 2147483648, "y": 1}})")
                .find("expected i32"),
            std::string::npos);
}

TEST_F(Dispatcher, installer_launch_locale_comes_from_the_process_arguments) {
  EXPECT_EQ(value_of("get_installer_launch_locale"), nullptr);
  context->arguments = {"/opt/NoluMoxle.exe", "--installer-locale=xx", "--installer-locale=fr"};
  EXPECT_EQ(value_of("get_installer_launch_locale"), "fr");
}

TEST_F(Dispatcher, track_os_info_names_linux_and_never_null) {
  auto info = value_of("get_track_os_info");
  EXPECT_EQ(info["os"], "Linux");
  ASSERT_TRUE(info["osVersion"].is_string());
  EXPECT_EQ(info.size(), 2u);
}

TEST_F(Dispatcher, save_app_ui_locale_uses_the_configured_identifier) {
  auto folder = std::filesystem::path(testing::TempDir()) / "dispatcher-locale";
  std::filesystem::remove_all(folder);
  context->environment["APPDATA"] = folder.string();
  EXPECT_EQ(value_of("save_app_ui_locale", R"({"locale": "jp"})"), nullptr);
  std::ifstream file(folder / "com.fendral.nolumoxle.global" / "ui-locale.txt");
  std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "jp");
  EXPECT_EQ(error_of("save_app_ui_locale", R"({"locale": "zh"})"), "Unsupported application locale");
  context->identifier = "com.fendral.nolumoxle.cn";
  context->environment.erase("APPDATA");
  EXPECT_EQ(error_of("save_app_ui_locale", R"({"locale": "zh"})"), "APPDATA is unavailable");
}

TEST_F(Dispatcher, exit_app_goes_through_the_exit_hook) {
  EXPECT_EQ(value_of("exit_app"), nullptr);
  EXPECT_EQ(context->exit_codes, std::vector<int>{0});
}

}  // namespace
}  // namespace nolu
