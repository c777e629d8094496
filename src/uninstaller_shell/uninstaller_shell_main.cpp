#include "uninstaller_shell/uninstaller_shell_main.h"

#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/application.h"
#include "framework/context_thread.h"
#include "lib/core/small_services.h"
#include "setup_shells/debug_log.h"
#include "setup_shells/fatal_stop.h"
#include "setup_shells/shell_command_context.h"
#include "setup_shells/shell_window.h"
#include "uninstaller_shell/relaunch.h"
#include "uninstaller_shell/removal.h"
#include "uninstaller_shell/running_app.h"
#include "uninstaller_shell/uninstaller_arguments.h"
#include "uninstaller_shell/uninstaller_commands.h"
#include "uninstaller_shell/uninstaller_context.h"
#include "uninstaller_shell/uninstaller_status.h"

namespace nolu::uninstaller_shell {

namespace {

namespace fs = std::filesystem;
namespace fw = framework;

constexpr std::chrono::milliseconds kWorkerStopBound{2000};

// The copy runs from the temporary folder, with the tools beside it.
RemovalServices removal_services() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  RemovalServices services =
      system_removal_services(program.parent_path(), std::string("com.fendral.nolumoxle.") + NOLU_EDITION);
  services.find_running_app_pids = find_installed_app_pids;
  return services;
}

UninstallerCommandServices command_services(const fw::AppHandle& app) {
  UninstallerCommandServices services;
  services.find_running_app_pids = find_installed_app_pids;
  services.request_app_exit = request_installed_app_exit;
  services.remove_installation = [removal = removal_services()](const fs::path& folder, bool erase) {
    return remove_installation(folder, erase, removal);
  };
  services.start_thread = [](std::function<void()> task) { std::thread(std::move(task)).detach(); };
  services.emit = [app](const std::string& label, const std::string& event,
                        const nlohmann::ordered_json& payload) { (void)app.emit_to(label, event, payload); };
  services.debug_log = [](std::string_view line) { setup_shells::write_uninstaller_debug_log(line); };
  services.env = process_environment();
  return services;
}

bool removal_running(const fw::AppHandle& app) {
  auto state = app.state<UninstallerState>();
  return state && state->busy.load();
}

void on_uninstaller_window_event(const fw::AppHandle& app, fw::WindowEvent& event) {
  setup_shells::handle_shell_window_event(app, event, removal_running);
}

int run_silent(const fs::path& install_dir) {
  if (Status removed = remove_installation(install_dir, false, removal_services()); !removed) {
    setup_shells::write_uninstaller_debug_log("silent uninstall failed: " + removed.error());
    return 1;
  }
  return 0;
}

int run_windowed(int argc, char** argv, fw::AppContext context, const fs::path& install_dir) {
  setup_shells::write_uninstaller_debug_log("uninstaller shell started for " + install_dir.string());
  std::optional<fw::Application> app;
  try {
    app.emplace(argc, argv, std::move(context));
  } catch (const std::exception& e) {
    return setup_shells::fatal_stop(std::string("启动自定义卸载器失败: ") + e.what());
  }
  const fw::AppHandle handle = app->handle();
  handle.manage(std::make_shared<UninstallerState>(install_dir));
  app->set_dispatcher(
      make_uninstaller_dispatcher(uninstaller_command_table(command_services(handle)),
                                  std::make_shared<setup_shells::ShellCommandContext>(handle)));
  app->set_window_event_handler(on_uninstaller_window_event);
  app->set_exit_request_handler([](const fw::AppHandle& running) { return !removal_running(running); });
  if (Status created = app->create_configured_windows(); !created)
    return setup_shells::fatal_stop("启动自定义卸载器失败: " + created.error());
  setup_shells::init_shell_window_scale(handle, kUninstallerWindowLabel, "uninstaller-shell");
  const int code = app->exec();
  const bool clean = app->stop_workers(kWorkerStopBound);
  app.reset();
  return fw::finish_run(code, !clean);
}

int run_uninstaller_shell(int argc, char** argv, fw::AppContext context) {
  const std::vector<std::string> args(argv, argv + argc);
  const UninstallerLaunch launch = parse_uninstaller_arguments(args);
  switch (launch.role) {
    case UninstallerRole::launcher:
      return run_launcher(args);
    case UninstallerRole::no_install_dir:
      return 0;
    case UninstallerRole::silent:
      return run_silent(launch.install_dir);
    case UninstallerRole::windowed:
      return run_windowed(argc, argv, std::move(context), launch.install_dir);
  }
  return 0;
}

}  // namespace

int uninstaller_shell_main(int argc, char** argv) {
  fw::prepare_process_environment();
  fw::AppContext context = fw::create_context_on_large_stack(build_uninstaller_context);
  return run_uninstaller_shell(argc, argv, std::move(context));
}

}  // namespace nolu::uninstaller_shell
