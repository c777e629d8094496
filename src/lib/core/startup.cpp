#include "lib/core/startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/application.h"
#include "framework/plugins/plugins.h"
#include "lib/commands/app_command_context.h"
#include "lib/core/app_log.h"
#include "lib/core/main_context.h"
#include "lib/core/native_report.h"
#include "lib/input/passthrough_state.h"
#include "lib/core/pending_features.h"
#include "lib/core/second_instance_handler.h"
#include "lib/core/setup_app.h"
#include "lib/menus/startup_tray.h"
#include "lib/core/termination_qt.h"
#include "lib/windows/window_events.h"
#include "lib/update/updater_plugin.h"
#include "updater/updater_runtime.h"

namespace nolu {

namespace {

namespace fw = framework;

// As for a broken generated context.
constexpr int kBuildFailedExitCode = 101;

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

int build_failed(const std::string& error) {
  const std::string message = "building the application failed: " + error;
  std::fprintf(stderr, "%s\n", message.c_str());
  app_log(LogLevel::error, kNativeLogTarget, message);
  flush_app_log();
  return kBuildFailedExitCode;
}

}  // namespace

int run(int argc, char** argv) {
  fw::prepare_process_environment();
  remember_start_foreground_window();
  // Built before anything is written: a broken context ends the process with its one notice line.
  fw::AppContext context = create_main_context_on_large_stack();
  install_program_log(context);
  fw::Application app(argc, argv, std::move(context));
  const fw::AppHandle handle = app.handle();

  auto single = fw::claim_single_instance(app, on_second_instance);
  if (!single) {
    report_native_problem("[single-instance] " + single.error());
  } else if (!single.value()) {
    return 0;  // the running instance took over
  }
  app_log(LogLevel::info, kNativeLogTarget,
          "[startup] " + handle.context().product_name + " " + handle.context().version +
              " starting pid=" + std::to_string(::getpid()));

  fw::install_deep_link(app);
  fw::install_autostart(app);
  if (Status updater = install_updater_plugin(app); !updater) return build_failed(updater.error());
  fw::install_process(app);
  fw::install_opener(app);

  auto commands = std::make_shared<AppCommandContext>(handle);
  manage_command_state(handle, *commands, std::make_shared<MainPassthroughState>());
  manage_command_state(handle, *commands, handle.state<updater::UpdaterRuntime>());
  app.set_dispatcher(make_command_dispatcher(commands));
  app.set_window_event_handler(on_window_event);
  app.set_menu_event_listener(on_tray_menu_event);
  app.set_termination_handler(handle_termination_signal);
  fw::install_log(app, [](const std::string& level, const std::string& message) {
    app_log(log_level_named(level), "webview", message);
  });

  if (Status created = app.create_configured_windows(); !created) return build_failed(created.error());
  CompanionRuntime runtime;
  if (Status set_up = setup_app(handle, *commands, runtime); !set_up) return build_failed(set_up.error());
  app_log(LogLevel::info, kNativeLogTarget, "[startup] ready");

  const int code = app.exec();
  if (runtime.input_source) runtime.input_source->stop();
  app_log(LogLevel::info, kNativeLogTarget, "[shutdown] exit code " + std::to_string(code));
  flush_app_log();
  return code;
}

}  // namespace nolu
