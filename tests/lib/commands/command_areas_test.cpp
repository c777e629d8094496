#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "lib/commands/command_dispatcher.h"
#include "lib/commands/command_table.h"
#include "lib/commands/fake_command_context.h"
#include "lib/core/managed_flags.h"
#include "lib/windows/fake_desk.h"

namespace nolu {
namespace {

using testing_support::Answer;
using testing_support::FakeRecordsContext;
using testing_support::recording_responder;

// A program that serves the window area besides its records, and nothing else.
class WindowsOnlyContext : public FakeRecordsContext, public WindowContext {
 public:
  Desk& desk() override { return fake_desk; }
  std::optional<MonitorAreas> monitor_nearest_point(std::int32_t, std::int32_t) const override {
    return MonitorAreas{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
  }
  testing_support::FakeDesk fake_desk = testing_support::FakeDesk::with_pet_window();
};

// One call of the companion's table through its dispatcher, queued tasks run.
Answer call(const std::shared_ptr<FakeRecordsContext>& context, const std::string& command,
            const std::string& args_text) {
  auto answer = std::make_shared<Answer>();
  auto parsed = strict_json::parse(args_text);
  EXPECT_TRUE(parsed.ok()) << parsed.error();
  make_command_dispatcher(context)(framework::Invocation{"main", command, parsed.value()},
                                   recording_responder(answer));
  context->run_tasks();
  return *answer;
}

// In a program that serves the records only, as the installer and the
// uninstaller do, a command of any other area is not found, whatever its
// arguments: none is read, so missing, wrong or unregistered ones are not
// what the answer names.
TEST(CommandAreas, a_command_of_an_area_the_program_does_not_serve_is_not_found) {
  const std::pair<const char*, const char*> calls[] = {
      {"exit_app", "{}"},
      {"write_app_log", "{}"},
      {"save_app_ui_locale", R"({"locale": 5})"},
      {"load_key_press_count", R"({"environment": "prod"})"},
      {"exit_maintenance_app", "{}"},
      {"open_about_window", "{}"},
      {"get_taskbar_insets_at_point", R"({"payload": "nowhere"})"},
      {"apply_main_window_position", R"({"payload": {}})"},
      {"open_update_window", "{}"},
      {"download_and_open_installer", R"({"url": "https://example.invalid/setup.exe"})"},
      {"set_elevated_autostart", R"({"enabled": "yes"})"},
      {"is_elevated_autostart_enabled", "{}"},
      {"get_boot_diagnostics", "{}"},
  };
  auto records_only = std::make_shared<FakeRecordsContext>();
  for (const auto& [command, args] : calls) {
    Answer answer = call(records_only, command, args);
    EXPECT_EQ(answer.answers, 1) << command;
    EXPECT_FALSE(answer.ok) << command;
    EXPECT_EQ(answer.value, "command " + std::string(command) + " not found");
  }

  // The commands of the records alone still run there.
  records_only->manage<MaintenanceActiveState>()->active.store(true);
  EXPECT_EQ(call(records_only, "greet", R"({"name": "Mo"})").value,
            "Hello, Mo! Nolu Moxle's native side says hi.");
  EXPECT_EQ(call(records_only, "has_maintenance_notice", "{}").value, true);
  EXPECT_EQ(call(records_only, "is_force_update_locked", "{}").value, false);
  const Answer missing = call(records_only, "greet", "{}");
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.value, "command greet missing required key name");
}

// A row needs every area it names: a program serving the windows but not
// the program area runs the window commands and not the installer download,
// which needs both.
TEST(CommandAreas, a_row_needs_every_area_it_names) {
  auto windows_only = std::make_shared<WindowsOnlyContext>();
  const Answer insets = call(windows_only, "get_taskbar_insets_at_point", R"({"payload": {"x": 5, "y": 5}})");
  EXPECT_TRUE(insets.ok) << insets.value.dump();
  EXPECT_EQ(nlohmann::json(insets.value),
            (nlohmann::json{{"left", 0.0}, {"top", 0.0}, {"right", 0.0}, {"bottom", 40.0}}));
  const Answer download =
      call(windows_only, "download_and_open_installer", R"({"url": "https://example.invalid/setup.exe"})");
  EXPECT_EQ(download.value, "command download_and_open_installer not found");
  EXPECT_EQ(call(windows_only, "exit_app", "{}").value, "command exit_app not found");
  EXPECT_EQ(call(windows_only, "get_boot_diagnostics", "{}").value, "command get_boot_diagnostics not found");
}

// Wherever a row lists its area, the area is looked at first: an argument
// listed before it is not read in a program that does not serve the area.
TEST(CommandAreas, the_area_is_looked_at_before_any_argument) {
  const CommandRow row = command(
      "count_windows", RunMode::sync, [](int n, WindowContext&) { return n; }, args::Required<int>{"n"},
      args::Serves<WindowContext>{});
  FakeRecordsContext records_only;
  EXPECT_EQ(run_command(row, nlohmann::json::object(), records_only).error(),
            "command count_windows not found");
  WindowsOnlyContext windows_only;
  EXPECT_EQ(run_command(row, nlohmann::json::object(), windows_only).error(),
            "command count_windows missing required key n");
  EXPECT_EQ(run_command(row, nlohmann::json{{"n", 3}}, windows_only).value(), 3);
}

}  // namespace
}  // namespace nolu
