#include "installer_shell/installer_shell_main.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QLocale>
#include <QStringList>

#include "framework/application.h"
#include "framework/context_thread.h"
#include "framework/plugins/plugins.h"
#include "installer_shell/close_requests.h"
#include "installer_shell/debug_log.h"
#include "installer_shell/installer_command_context.h"
#include "installer_shell/installer_commands.h"
#include "installer_shell/installer_context.h"
#include "installer_shell/installer_status.h"
#include "installer_shell/launch_mode.h"
#include "installer_shell/registry_languages.h"
#include "lib/windows/webview_scale.h"

namespace nolu::installer_shell {

namespace {

namespace fw = framework;

constexpr int kFatalExitCode = 101;
// How long the orderly end waits for tasks still running on the worker pool.
constexpr std::chrono::milliseconds kWorkerStopBound{2000};

int fatal_stop(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  return kFatalExitCode;
}

InstallerCommandServices system_services() {
  InstallerCommandServices services;
  services.user_profile_languages = []() -> std::optional<std::u16string> {
    auto file = current_user_registry_file(process_environment());
    if (!file) return std::nullopt;
    return read_user_profile_languages(*file);
  };
  services.system_ui_languages = [] {
    std::vector<std::string> languages;
    for (const QString& name : QLocale::system().uiLanguages()) languages.push_back(name.toStdString());
    return languages;
  };
  services.debug_log = [](std::string_view line) { write_installer_debug_log(line); };
  return services;
}

void on_installer_window_event(const fw::AppHandle& app, fw::WindowEvent& event) {
  if (event.kind == fw::WindowEvent::Kind::CloseRequested) {
    auto state = app.state<InstallerRunState>();
    if (state && !allow_window_close(*state)) event.prevent_close();
    return;
  }
  if (event.kind == fw::WindowEvent::Kind::ScaleFactorChanged) {
    auto window = app.window(event.label);
    if (!window) return;
    if (Status applied = apply_webview_scale(*window, event.scale_factor); !applied) {
      std::fprintf(stderr, "[webview-scale] %s: update scale factor failed: %s\n", event.label.c_str(),
                   applied.error().c_str());
    }
  }
}

bool on_installer_exit_request(const fw::AppHandle& app) {
  auto state = app.state<InstallerRunState>();
  return !state || allow_application_exit(*state);
}

// After the framework created the window: its web view follows the window's scale.
void installer_setup(const fw::AppHandle& app) {
  auto window = app.window(std::string(kInstallerWindowLabel));
  if (!window) return;
  if (Status scaled = init_webview_scale(*window); !scaled) {
    std::fprintf(stderr, "[webview-scale] installer-shell: initialize failed: %s\n", scaled.error().c_str());
  }
}

int run_installer_shell(int argc, char** argv, fw::AppContext context) {
  write_installer_debug_log("installer shell process started");
  const InstallerLaunchMode mode = parse_installer_arguments(std::vector<std::string>(argv, argv + argc));
  write_installer_debug_log(startup_log_line(mode));

  std::optional<fw::Application> app;
  try {
    app.emplace(argc, argv, std::move(context));
  } catch (const std::exception& e) {
    return fatal_stop(std::string("启动安装器壳失败: ") + e.what());
  }
  const fw::AppHandle handle = app->handle();
  fw::install_dialog(*app);
  fw::install_opener(*app);
  fw::install_path(*app);
  handle.manage(std::make_shared<InstallerRunState>());
  handle.manage(std::make_shared<InstallerLaunchMode>(mode));
  app->set_dispatcher(make_installer_dispatcher(installer_command_table(system_services()),
                                                std::make_shared<InstallerCommandContext>(handle)));
  app->set_window_event_handler(on_installer_window_event);
  app->set_exit_request_handler(on_installer_exit_request);

  if (Status created = app->create_configured_windows(); !created)
    return fatal_stop("启动安装器壳失败: " + created.error());
  installer_setup(handle);
  const int code = app->exec();
  const bool clean = app->stop_workers(kWorkerStopBound);
  app.reset();
  return fw::finish_run(code, !clean);
}

}  // namespace

int installer_shell_main(int argc, char** argv) {
  fw::prepare_process_environment();
  fw::AppContext context = fw::create_context_on_large_stack(build_installer_context);
  return run_installer_shell(argc, argv, std::move(context));
}

}  // namespace nolu::installer_shell
