#include "lib/core/startup.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "build_kind/build_kind.h"
#include "build_kind/test_hook.h"
#include "custom_hotkeys/custom_hotkeys.h"
#include "framework/application.h"
#include "framework/plugins/plugins.h"
#include "gamepad_input/gamepad_observer.h"
#include "lib/autostart/autostart_system.h"
#include "lib/commands/app_command_context.h"
#include "lib/core/app_log.h"
#include "lib/core/input_window_wiring.h"
#include "lib/core/main_context.h"
#include "lib/core/memory_trim_qt.h"
#include "lib/core/native_report.h"
#include "lib/core/second_instance_handler.h"
#include "lib/core/setup_app.h"
#include "lib/core/termination_qt.h"
#include "lib/input/foreground_tracking.h"
#include "lib/input/passthrough_state.h"
#include "lib/menus/tray_menus.h"
#include "lib/update/updater_plugin.h"
#include "lib/windows/app_desk.h"
#include "lib/windows/desktop_change_watch_qt.h"
#include "lib/windows/window_events.h"
#include "platform/watched_desktop_source.h"
#include "platform/x11/x11_active_window_source.h"
#include "platform/x11/x11_desktop_source.h"
#include "updater/http_client.h"

namespace nolu {

namespace {

namespace fw = framework;

constexpr int kSecondInstanceExitCode = 1;

// How long the orderly end waits for each input thread and for running tasks.
constexpr std::chrono::milliseconds kInputHookStopBound{1000};
constexpr std::chrono::milliseconds kWorkerStopBound{2000};

LogLevel log_level_named(const std::string& name) {
  if (name == "trace") return LogLevel::trace;
  if (name == "debug") return LogLevel::debug;
  if (name == "warn") return LogLevel::warn;
  if (name == "error") return LogLevel::error;
  return LogLevel::info;
}

void install_program_log(const fw::AppContext& context) {
  const char* local = std::getenv("LOCALAPPDATA");
  install_app_log(std::make_shared<AppLog>(
      program_log_settings(local ? local : "", context.identifier, context.product_name)));
}

// Ends as a broken generated context does.
int build_failed(const std::string& error) {
  return report_fatal_stop("building the application failed: " + error);
}

// "Nolu Moxle 1.0.4", and what a test build carries beyond a release in parentheses.
std::string version_text(const fw::AppContext& context) {
  const std::string note = test_build_note();
  return context.product_name + " " + context.version + (note.empty() ? "" : " (" + note + ")");
}

// Threads the program started, then the workers: each gets a bound to end.
bool stop_background_work(fw::Application& app, CompanionRuntime& runtime) {
  bool ended = true;
  if (!stop_input_hook_thread(runtime.input_hook, kInputHookStopBound)) {
    report_native_problem("[shutdown] the input hook did not end within " +
                          std::to_string(kInputHookStopBound.count()) + " ms");
    ended = false;
  }
  if (!stop_custom_hotkeys(kInputHookStopBound)) {
    report_native_problem("[shutdown] the hotkey thread did not end within " +
                          std::to_string(kInputHookStopBound.count()) + " ms");
    ended = false;
  }
  if (!stop_gamepad_observer(kInputHookStopBound)) {
    report_native_problem("[shutdown] the gamepad thread did not end within " +
                          std::to_string(kInputHookStopBound.count()) + " ms");
    ended = false;
  }
  if (!app.stop_workers(kWorkerStopBound)) {
    report_native_problem("[shutdown] background tasks did not end within " +
                          std::to_string(kWorkerStopBound.count()) + " ms");
    ended = false;
  }
  return ended;
}

// The window that had the focus when the program started is remembered before anything else happens.
void open_active_window_source(CompanionRuntime& runtime) {
  auto source = platform::open_x11_active_window_source();
  if (!source) {
    runtime.active_windows_error = source.error();
    return;
  }
  runtime.active_windows = std::move(source).value();
  remember_start_foreground_window(*runtime.active_windows);
}

struct RunOutcome {
  int code = 0;
  bool loop_ran = false;  // false: ended before its event loop (a second start, a failed build)
};

// Registers the plugins, commands and handlers, runs set-up and the event loop.
RunOutcome start_and_run(fw::Application& app, CompanionRuntime& runtime) {
  const fw::AppHandle handle = app.handle();
  auto single = fw::claim_single_instance(app, on_second_instance);
  if (!single) {
    report_native_problem("[single-instance] not starting: " + single.error());
    return {kSecondInstanceExitCode, false};  // never a second full instance beside the holder
  }
  if (!single.value()) return {0, false};  // the running instance took over
  app_log(LogLevel::info, kNativeLogTarget,
          "[startup] " + handle.context().product_name + " " + handle.context().version +
              " starting pid=" + std::to_string(::getpid()));
  if (const std::string note = test_build_note(); !note.empty())
    app_log(LogLevel::info, kNativeLogTarget, "[startup] " + note);

  fw::install_deep_link(app);
  fw::install_autostart(app);
  if (Status updater = install_updater_plugin(app); !updater) return {build_failed(updater.error()), false};
  fw::install_process(app);
  fw::install_opener(app);
  fw::install_path(app);

  handle.manage(std::make_shared<MainPassthroughState>());
  const platform::DesktopChangeNotice desktop_changed = desktop_change_notice(handle);
  std::shared_ptr<platform::DesktopSource> desktop_source;
  if (auto desktop = platform::open_x11_desktop_source()) {
    desktop_source = platform::watched_desktop_source(std::move(desktop).value(), desktop_changed);
    install_desktop_source(app, desktop_source);
  } else {
    report_native_problem("[desktop] the desktop cannot be read: " + desktop.error());
  }
  watch_desktop_changes(desktop_source, desktop_changed);
  app.set_dispatcher(make_command_dispatcher(std::make_shared<AppCommandContext>(handle)));
  app.set_window_event_handler(on_window_event);
  app.set_menu_event_listener(on_tray_menu_event);
  app.set_termination_handler(handle_termination_signal);
  app.set_hang_up_handler(handle_hang_up);
  app.set_display_lost_handler(handle_display_lost);
  fw::install_log(app, [](const std::string& level, const std::string& message) {
    app_log(log_level_named(level), "webview", message);
  });

  if (Status created = app.create_configured_windows(); !created)
    return {build_failed(created.error()), false};
  if (Status set_up = setup_app(handle, runtime); !set_up) return {build_failed(set_up.error()), false};
  app_log(LogLevel::info, kNativeLogTarget, "[startup] ready");
  trim_memory_once_settled();
  return {app.exec(), true};
}

// The whole run with the application alive; `clean` tells whether every
// thread and task ended before the application goes.
int run_companion(int argc, char** argv, bool& clean) {
  // Before anything can replace the program's file (an update): later reads would end in " (deleted)".
  record_executable_at_start();
  give_back_large_blocks_when_freed();
  fw::prepare_process_environment();
  // libcurl's global set-up must run before any thread does.
  updater::http_global_init();
  CompanionRuntime runtime;
  open_active_window_source(runtime);
  // Built before anything is written: a broken context ends the process with its one notice line.
  fw::AppContext context = create_main_context_on_large_stack();
  install_program_log(context);
  fw::Application app(argc, argv, std::move(context));

  const RunOutcome outcome = start_and_run(app, runtime);
  clean = stop_background_work(app, runtime);
  // Test hook: NOLU_TEST_SLOW_END_MS=N keeps the application (its web profile with it) N ms longer,
  // as a busy machine's orderly end would.
  if (const auto slow = test_hook("NOLU_TEST_SLOW_END_MS"); slow && !slow->empty())
    std::this_thread::sleep_for(std::chrono::milliseconds(std::strtol(slow->c_str(), nullptr, 10)));
  if (outcome.loop_ran) {
    app_log(LogLevel::info, kNativeLogTarget, "[shutdown] exit code " + std::to_string(outcome.code));
    flush_app_log();
  }
  return outcome.code;
}

}  // namespace

int run(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    std::printf("%s\n", version_text(create_main_context_on_large_stack()).c_str());
    return 0;
  }
  bool clean = true;
  const int code = run_companion(argc, argv, clean);
  return fw::finish_run(code, !clean, flush_app_log);
}

}  // namespace nolu
