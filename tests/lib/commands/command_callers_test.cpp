// Which windows may call each of the companion's own commands: a row whose
// effect reaches past the calling window names its callers, and a call from
// any other window is refused before anything of it runs.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "lib/commands/command_table.h"
#include "lib/commands/fake_command_context.h"

namespace nolu {
namespace {

using testing_support::Answer;
using testing_support::FakeCommandContext;
using testing_support::recording_responder;
using Windows = std::set<std::string_view>;

// The rows that end the program, show, hide or close another window, steer the
// pet window or its pointer, transfer an update, or change what the whole
// program keeps (start at login, the global keys, the menus, the stored
// counts), with the pages that call them.
const std::map<std::string_view, Windows> kRestricted = {
    {"exit_app", {"main", "panel", "update"}},
    {"set_elevated_autostart", {"main", "panel"}},
    {"sync_native_menu", {"main"}},
    {"set_app_shortcuts", {"panel"}},
    {"set_shortcut_capture", {"panel"}},
    {"save_key_press_count", {"main"}},
    {"save_cumulative_click_count", {"main"}},
    {"exit_maintenance_app", {"update"}},
    {"check_app_update", {"main", "panel"}},
    {"open_update_window", {"main", "panel"}},
    {"close_update_window", {"update"}},
    {"download_and_open_installer", {"main", "update"}},
    {"open_maintenance_notice", {"main", "panel", "login"}},
    {"hide_main_after_maintenance_notice_ready", {"update"}},
    {"open_panel_window", {"main"}},
    {"close_panel_window", {"main", "panel"}},
    {"raise_panel_window_above_pets", {"main", "panel"}},
    {"set_panel_window_collapsed", {"panel"}},
    {"open_login_window", {"main", "panel", "login"}},
    {"close_login_window", {"login"}},
    {"resize_login_window_to_content", {"login"}},
    {"open_about_window", {"main", "panel"}},
    {"close_about_window", {"about"}},
    {"open_oss_notice_window", {"panel"}},
    {"close_oss_notice_window", {"oss-notice"}},
    {"show_toast_overlay", {"main", "panel", "login", "update", "toast"}},
    {"hide_toast_overlay", {"toast"}},
    {"set_toast_overlay_drawn", {"toast"}},
    {"sync_aux_windows_to_main_monitor", {"main", "panel"}},
    {"popup_main_dock_context_menu", {"main"}},
    {"apply_main_window_position", {"main", "panel"}},
    {"set_main_window_fullscreen_shell", {"main"}},
    {"sync_main_window_to_current_monitor", {"main"}},
    {"set_main_window_monitor_bounds", {"main", "panel"}},
    {"finish_main_window_monitor_switch", {"main", "panel"}},
    {"set_main_window_content_bounds", {"main"}},
    {"set_main_window_frame", {"main"}},
    {"set_main_skip_taskbar", {"main"}},
    {"set_main_hit_region", {"main"}},
    {"set_main_swallow_mouse", {"main"}},
    {"set_main_force_cursor_ignore", {"main"}},
    {"set_native_input_cursor", {"main"}},
    {"set_overlay_cursor", {"main"}},
};

// The rows that only answer, log or keep the interface's language: open to every window.
const Windows kOpen = {
    "greet",
    "write_app_log",
    "get_track_os_info",
    "save_app_ui_locale",
    "get_installer_launch_locale",
    "is_internal_testing_build",
    "is_devtools_hotkeys_build",
    "get_boot_diagnostics",
    "is_elevated_autostart_enabled",
    "get_app_shortcuts",
    "load_key_press_count",
    "load_cumulative_click_count",
    "get_app_update_detail",
    "is_force_update_locked",
    "get_maintenance_notice_payload",
    "has_maintenance_notice",
    "is_panel_window_open",
    "get_main_desktop_safe_area",
    "get_main_taskbar_insets",
    "get_taskbar_insets_at_point",
};

// Every window of the program, a label no window has and a call without one.
const std::vector<std::string> kCallers = {"main",  "panel",      "login",   "update", "toast",
                                           "about", "oss-notice", "setting", ""};

// One call of `command` from `label` on a fresh program, its tasks run.
struct Outcome {
  std::shared_ptr<Answer> answer = std::make_shared<Answer>();
  std::size_t queued = 0;  // tasks the call left for the workers
  std::shared_ptr<FakeCommandContext> context = std::make_shared<FakeCommandContext>();
};

Outcome call_from(const std::string& label, std::string_view command) {
  Outcome outcome;
  make_command_dispatcher(outcome.context)(
      framework::Invocation{label, std::string(command), nlohmann::json::object(), 1},
      recording_responder(outcome.answer));
  outcome.queued = outcome.context->tasks.size();
  outcome.context->run_tasks();
  return outcome;
}

bool refused(const Outcome& outcome) {
  return outcome.answer->value.is_string() &&
         outcome.answer->value.get<std::string>().find(" not allowed on window ") != std::string::npos;
}

TEST(CommandCallers, each_row_takes_calls_from_the_windows_named_for_it_or_from_every_window) {
  for (const CommandRow& row : command_table()) {
    auto restricted = kRestricted.find(row.name);
    ASSERT_TRUE(restricted != kRestricted.end() || kOpen.count(row.name))
        << row.name << ": say which windows may call it";
    std::set<std::string> expected(kCallers.begin(), kCallers.end()), taken;
    if (restricted != kRestricted.end()) expected = {restricted->second.begin(), restricted->second.end()};
    for (const std::string& label : kCallers) {
      const Outcome outcome = call_from(label, row.name);
      EXPECT_EQ(outcome.answer->answers, 1) << row.name << " from \"" << label << "\"";
      if (!refused(outcome)) taken.insert(label);
    }
    EXPECT_EQ(taken, expected) << row.name;
  }
  EXPECT_EQ(kRestricted.size() + kOpen.size(), kCommandCount);
}

TEST(CommandCallers, a_call_from_another_window_is_refused_before_anything_of_it_runs) {
  for (const auto& [command, windows] : kRestricted) {
    for (const std::string& label : kCallers) {
      if (windows.count(label)) continue;
      const Outcome refused = call_from(label, command);
      SCOPED_TRACE(std::string(command) + " from \"" + label + "\"");
      ASSERT_EQ(refused.answer->answers, 1);
      EXPECT_FALSE(refused.answer->ok);
      // The refusal comes before the arguments: no missing key is named.
      EXPECT_EQ(refused.answer->value,
                "command " + std::string(command) + " not allowed on window \"" + label + "\"");
      EXPECT_EQ(refused.queued, 0u);
      const FakeCommandContext& program = *refused.context;
      EXPECT_TRUE(program.fake_desk.calls.empty()) << program.fake_desk.calls.front();
      EXPECT_TRUE(program.fake_desk.events.empty());
      EXPECT_TRUE(program.exit_codes.empty());
      EXPECT_TRUE(program.logged.empty());
    }
  }
}

TEST(CommandCallers, run_command_holds_the_rule_for_direct_callers_too) {
  auto context = std::make_shared<FakeCommandContext>();
  const CommandRow* exit = find_command("exit_app");
  ASSERT_NE(exit, nullptr);
  auto refused = run_command(*exit, nlohmann::json::object(), *context, CallingDocument{"about", 1});
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "command exit_app not allowed on window \"about\"");
  EXPECT_TRUE(context->exit_codes.empty());
  ASSERT_TRUE(run_command(*exit, nlohmann::json::object(), *context, CallingDocument{"update", 1}).ok());
  EXPECT_EQ(context->exit_codes, std::vector<int>{0});
}

}  // namespace
}  // namespace nolu
