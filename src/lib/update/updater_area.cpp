#include "lib/update/updater_area.h"

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <thread>

#include "build_kind/test_hook.h"
#include "framework/application.h"
#include "updater/build_trust.h"
#include "updater/check_command.h"
#include "updater/download_command.h"
#include "updater/install_command.h"
#include "updater/package_staging.h"
#include "updater/platform_select.h"
#include "updater/updater_runtime.h"

namespace nolu {

namespace fw = framework;

namespace {

// The hooks an update carries live as long as the update does; they must not
// keep the application alive, nor run against one that has ended.
updater::UpdaterAppContext updater_app_context(const fw::AppHandle& app, updater::Version version) {
  std::weak_ptr<fw::AppCore> weak = app.core();
  updater::UpdaterAppContext context;
  context.app_name = app.context().product_name;
  context.current_version = std::move(version);
  context.program_args = app.args();
  context.main_thread_runner = [weak](std::function<void()> task) -> Status {
    auto core = weak.lock();
    if (!core) return fail("the event loop has ended");
    return fw::AppHandle(core).run_on_main(std::move(task));
  };
  context.before_exit = [weak] {
    auto core = weak.lock();
    if (!core) return;
    fw::AppHandle handle(core);
    handle.drop_all_resources();
    for (const std::string& label : handle.window_labels())
      if (auto window = handle.window(label)) (void)window->hide();
  };
  return context;
}

/// Runs a command's body on the workers of what waits on the network (its
/// transfers never hold a thread the pages need) and answers with its reply;
/// a call those workers refuse is answered with the reason.
template <class Body>
void answer_outside(const fw::PluginCall& call, const fw::Responder& responder, Body body) {
  const std::string name = call.invocation.command;
  const CallingDocument caller{call.invocation.window_label, call.invocation.document};
  Status queued =
      call.app.spawn_for(caller, fw::Workers::outside, [name, responder, body = std::move(body)]() mutable {
        try {
          auto reply = body();
          if (reply)
            responder.resolve(std::move(reply).value());
          else
            responder.reject(reply.error());
        } catch (const std::exception& fault) {
          responder.reject("command " + name + " failed: " + fault.what());
        }
      });
  if (!queued) responder.reject("command " + name + " refused: " + queued.error());
}

void run_check(const std::shared_ptr<const updater::UpdaterRuntime>& runtime, const fw::PluginCall& call,
               const fw::Responder& responder) {
  CallingDocument caller{call.invocation.window_label, call.invocation.document};
  answer_outside(call, responder, [runtime, caller, args = call.invocation.args] {
    return updater::check_command(*runtime, caller, args);
  });
}

// The program ends through the event loop so that pages' storage is written;
// a shutdown that hangs is cut short after 3 s. The log is written out first.
constexpr std::chrono::seconds kInstallExitWatchdog{3};

updater::InstallEnvironment install_environment(const fw::AppHandle& app, const updater::LogSink& log) {
  updater::InstallEnvironment environment;
  environment.uid = ::getuid();
  environment.staging_base = [uid = environment.uid]() {
    return updater::installer_staging_folder(updater::process_staging_places(), uid);
  };
  environment.start = updater::spawn_detached;
  environment.exit_program = [app, flush = log.flush] {
    if (flush) flush();
    std::thread([flush] {
      std::this_thread::sleep_for(kInstallExitWatchdog);
      if (flush) flush();
      std::_Exit(0);
    }).detach();
    app.exit(0);
  };
  environment.log = log;
  return environment;
}

void run_install(const std::shared_ptr<const updater::UpdaterRuntime>& runtime, const fw::PluginCall& call,
                 const fw::Responder& responder) {
  const std::string name = call.invocation.command;
  auto update_rid = updater::read_resource_id_argument(name, call.invocation.args, "updateRid");
  if (!update_rid) return responder.reject(update_rid.error());
  auto bytes_rid = updater::read_resource_id_argument(name, call.invocation.args, "bytesRid");
  if (!bytes_rid) return responder.reject(bytes_rid.error());
  CallingDocument caller{call.invocation.window_label, call.invocation.document};
  answer_outside(call, responder,
                 [runtime, caller, update = update_rid.value(), bytes = bytes_rid.value(),
                  environment = install_environment(call.app, runtime->check.log)] {
                   return updater::install_command(*runtime, caller, update, bytes, environment);
                 });
}

void run_download(const std::shared_ptr<const updater::UpdaterRuntime>& runtime, const fw::PluginCall& call,
                  const fw::Responder& responder, bool then_install) {
  const std::string name = call.invocation.command;
  const nlohmann::json& args = call.invocation.args;
  auto rid = updater::read_resource_id_argument(name, args, "rid");
  if (!rid) return responder.reject(rid.error());
  auto channel = fw::channel_argument(call.invocation, "onEvent");
  if (!channel) return responder.reject(channel.error());
  auto options = updater::read_download_options(name, args);
  if (!options) return responder.reject(options.error());
  CallingDocument caller{call.invocation.window_label, call.invocation.document};
  updater::DownloadEventSink send = [app = call.app,
                                     channel = channel.value()](const updater::DownloadEvent& event) {
    (void)app.send_channel_message(channel, nlohmann::json::parse(updater::write_download_event(event)));
  };
  answer_outside(call, responder,
                 [runtime, caller, rid = rid.value(), options = std::move(options).value(), send,
                  then_install, environment = install_environment(call.app, runtime->check.log)] {
                   return then_install ? updater::download_and_install_command(*runtime, caller, rid, options,
                                                                               send, environment)
                                       : updater::download_command(*runtime, caller, rid, options, send);
                 });
}

}  // namespace

Status install_updater(fw::Application& app, updater::UpdaterOptions options, updater::LogSink log) {
  const fw::AppHandle handle = app.handle();
  const fw::AppContext& context = handle.context();
  auto read = updater::updater_state_from_plugins(context.plugins, std::move(options));
  if (!read) return fail(read.error());
  auto version = updater::parse_version(context.version);
  if (!version)
    return fail("plugins.updater: the program's version " + context.version + ": " + version.error());

  auto state = std::make_shared<updater::UpdaterState>(std::move(read).value());
  auto runtime = std::make_shared<updater::UpdaterRuntime>();
  runtime->state = state;
  runtime->app = updater_app_context(handle, std::move(version).value());
  runtime->executable = updater::record_running_executable();
  runtime->check.log = std::move(log);
  runtime->check.package_kind = updater::running_package_kind();
  runtime->check.extra_ca_pem = std::string(updater::build_trusted_certificates());
  runtime->download.user_agent = updater::updater_user_agent(runtime->app.current_version);
  runtime->download.extra_ca_pem = runtime->check.extra_ca_pem;
  // Tests shorten the 60 s without a byte after which a download gives up.
  if (const auto stall = test_hook("NOLU_TEST_UPDATE_STALL_MS"); stall && !stall->empty())
    runtime->download.stall_limit = std::chrono::milliseconds(std::strtoll(stall->c_str(), nullptr, 10));
  std::weak_ptr<fw::AppCore> weak = handle.core();
  runtime->resources = [weak](const CallingDocument& caller) -> std::shared_ptr<ResourceTable> {
    auto core = weak.lock();
    return core ? fw::AppHandle(core).resources(caller.window_label, caller.document) : nullptr;
  };
  handle.manage(state);
  handle.manage(runtime);

  app.register_plugin("updater", [runtime = std::shared_ptr<const updater::UpdaterRuntime>(runtime)](
                                     const fw::PluginCall& call, const fw::Responder& responder) {
    const std::string& command = call.key.command;
    if (command == "check") return run_check(runtime, call, responder);
    if (command == "download") return run_download(runtime, call, responder, false);
    if (command == "download_and_install") return run_download(runtime, call, responder, true);
    if (command == "install") return run_install(runtime, call, responder);
    responder.reject(fw::command_not_found_error(call.invocation.command));
  });
  return ok_status();
}

}  // namespace nolu
