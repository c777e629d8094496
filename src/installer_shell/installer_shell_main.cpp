#include "installer_shell/installer_shell_main.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QLocale>
#include <QStringList>

#include "app_exit/app_exit_request.h"
#include "framework/application.h"
#include "framework/context_thread.h"
#include "framework/plugins/plugins.h"
#include "installer_shell/close_requests.h"
#include "installer_shell/install_launch.h"
#include "installer_shell/install_start.h"
#include "installer_shell/install_worker.h"
#include "installer_shell/installer_commands.h"
#include "installer_shell/installer_context.h"
#include "installer_shell/installer_status.h"
#include "installer_shell/launch_mode.h"
#include "installer_shell/registry_languages.h"
#include "lib/core/small_services.h"
#include "lib/storage/registry_store.h"
#include "setup_shells/debug_log.h"
#include "setup_shells/fatal_stop.h"
#include "setup_shells/shell_command_context.h"
#include "setup_shells/shell_window.h"

namespace nolu::installer_shell {

namespace {

namespace fw = framework;

// How long the orderly end waits for tasks still running on the worker pool.
constexpr std::chrono::milliseconds kWorkerStopBound{2000};

// Runs on the install's own thread; the lock is released when the worker is done.
void run_worker(const fw::AppHandle& app, SilentInstallJob job, int lock) {
  auto state = app.state<InstallerRunState>();
  InstallWorkerServices services;
  services.emit_status = [app](const std::string& label, const std::string& event,
                               const nlohmann::ordered_json& payload) {
    (void)app.emit_to(label, event, payload);
  };
  services.debug_log = [](std::string_view line) { setup_shells::write_installer_debug_log(line); };
  services.request_app_exit = [](const std::filesystem::path& folder) {
    return app_exit::request_app_exit(folder);
  };
  services.save_locale = [](std::string_view identifier, std::string_view locale) {
    return save_app_ui_locale(identifier, locale, process_environment());
  };
  services.release = [lock] { ::close(lock); };
  // The package holds the lock too: a second installer cannot start beside it should this shell end.
  job.lock_fd = lock;
  run_silent_install_worker(*state, std::move(job), services);
}

// The install's thread runs detached and keeps the run state alive while it runs.
void start_install_thread(const fw::AppHandle& app, std::function<void()> task) {
  std::thread([state = app.state<InstallerRunState>(), task = std::move(task)] {
    try {
      task();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "install worker stopped: %s\n", e.what());
    }
  }).detach();
}

InstallerCommandServices system_services(const fw::AppHandle& app, CarriedPayload payload) {
  InstallerCommandServices services;
  services.user_profile_languages = [] {
    return read_user_profile_languages(registry_folder(process_environment()));
  };
  services.system_ui_languages = [] {
    std::vector<std::string> languages;
    for (const QString& name : QLocale::system().uiLanguages()) languages.push_back(name.toStdString());
    return languages;
  };
  services.debug_log = [](std::string_view line) { setup_shells::write_installer_debug_log(line); };
  services.start_install = [app, payload](InstallerRunState& state, const InstallerLaunchMode& mode,
                                          const StartSilentNsisPayload& request,
                                          const fw::Responder& answer) {
    // Referenced once so the whole frame stays in the shipped program.
    volatile char keep = payload.frame_head.empty() ? 0 : payload.frame_head.front();
    (void)keep;
    InstallStartServices start;
    start.package = payload.package;
    start.metadata = payload.metadata;
    start.env = process_environment();
    start.uid = ::getuid();
    start.registry_folder = registry_folder(start.env);
    start.start_thread = [app](std::function<void()> task) { start_install_thread(app, std::move(task)); };
    start.run_worker = [app](SilentInstallJob job, int lock) { run_worker(app, std::move(job), lock); };
    start.debug_log = [](std::string_view line) { setup_shells::write_installer_debug_log(line); };
    start.emit_status = [app](const std::string& label, const std::string& event,
                              const nlohmann::ordered_json& status) {
      (void)app.emit_to(label, event, status);
    };
    return start_silent_nsis_install(state, mode, request, start, answer);
  };
  services.launch_app = [payload](InstallerRunState& state, const InstallerLaunchMode& mode,
                                  std::string_view locale) {
    return launch_installed_app(state, mode, locale, payload.metadata,
                                [](std::string_view line) { setup_shells::write_installer_debug_log(line); });
  };
  return services;
}

void on_installer_window_event(const fw::AppHandle& app, fw::WindowEvent& event) {
  setup_shells::handle_shell_window_event(app, event, [](const fw::AppHandle& running) {
    auto state = running.state<InstallerRunState>();
    return state && !allow_window_close(*state);
  });
}

bool on_installer_exit_request(const fw::AppHandle& app) {
  auto state = app.state<InstallerRunState>();
  return !state || allow_application_exit(*state);
}

int run_installer_shell(int argc, char** argv, fw::AppContext context, CarriedPayload payload) {
  setup_shells::write_installer_debug_log("installer shell process started");
  const InstallerLaunchMode mode = parse_installer_arguments(std::vector<std::string>(argv, argv + argc));
  setup_shells::write_installer_debug_log(startup_log_line(mode));

  std::optional<fw::Application> app;
  try {
    app.emplace(argc, argv, std::move(context));
  } catch (const std::exception& e) {
    return setup_shells::fatal_stop(std::string("启动安装器壳失败: ") + e.what());
  }
  const fw::AppHandle handle = app->handle();
  fw::install_dialog(*app);
  fw::install_opener(*app);
  fw::install_path(*app);
  handle.manage(std::make_shared<InstallerRunState>());
  handle.manage(std::make_shared<InstallerLaunchMode>(mode));
  app->set_dispatcher(make_installer_dispatcher(installer_command_table(system_services(handle, payload)),
                                                std::make_shared<setup_shells::ShellCommandContext>(handle)));
  app->set_window_event_handler(on_installer_window_event);
  app->set_exit_request_handler(on_installer_exit_request);

  if (Status created = app->create_configured_windows(); !created)
    return setup_shells::fatal_stop("启动安装器壳失败: " + created.error());
  // After the framework created the window: its web view follows the window's scale.
  setup_shells::init_shell_window_scale(handle, kInstallerWindowLabel, "installer-shell");
  const int code = app->exec();
  const bool clean = app->stop_workers(kWorkerStopBound);
  app.reset();
  return fw::finish_run(code, !clean);
}

}  // namespace

int installer_shell_main(int argc, char** argv, CarriedPayload payload) {
  fw::prepare_process_environment();
  fw::AppContext context = fw::create_context_on_large_stack(build_installer_context);
  return run_installer_shell(argc, argv, std::move(context), payload);
}

}  // namespace nolu::installer_shell
