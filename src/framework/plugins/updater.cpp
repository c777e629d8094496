#include "framework/plugins/plugins.h"

#include <exception>
#include <memory>

#include "framework/app_core.h"
#include "updater/build_trust.h"
#include "updater/check_command.h"
#include "updater/platform_select.h"
#include "updater/updater_runtime.h"

namespace nolu::framework {

namespace {

// The hooks an update carries live as long as the update does; they must not
// keep the application alive, nor run against one that has ended.
updater::UpdaterAppContext updater_app_context(const AppHandle& app, updater::Version version) {
  std::weak_ptr<AppCore> weak = app.core();
  updater::UpdaterAppContext context;
  context.app_name = app.context().product_name;
  context.current_version = std::move(version);
  context.program_args = app.args();
  context.main_thread_runner = [weak](std::function<void()> task) -> Status {
    auto core = weak.lock();
    if (!core) return fail("the event loop has ended");
    return AppHandle(core).run_on_main(std::move(task));
  };
  context.before_exit = [weak] {
    auto core = weak.lock();
    if (!core) return;
    core->resources.clear();
    AppHandle handle(core);
    for (const std::string& label : handle.window_labels())
      if (auto window = handle.window(label)) (void)window->hide();
  };
  return context;
}

void run_check(const std::shared_ptr<const updater::UpdaterRuntime>& runtime, const PluginCall& call,
               const Responder& responder) {
  CallingDocument caller{call.invocation.window_label, call.invocation.document};
  const std::string name = call.invocation.command;
  // When the pool takes no more tasks the dropped responder answers the call.
  (void)call.app.spawn([runtime, caller, name, args = call.invocation.args, responder] {
    try {
      auto reply = updater::check_command(*runtime, caller, args);
      if (reply)
        responder.resolve(std::move(reply).value());
      else
        responder.reject(reply.error());
    } catch (const std::exception& fault) {
      responder.reject("command " + name + " failed: " + fault.what());
    }
  });
}

}  // namespace

Status install_updater(Application& app, updater::UpdaterOptions options, updater::LogSink log) {
  const AppHandle handle = app.handle();
  const AppContext& context = handle.context();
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
  std::weak_ptr<AppCore> weak = handle.core();
  runtime->resources = [weak](const CallingDocument& caller) -> std::shared_ptr<ResourceTable> {
    auto core = weak.lock();
    return core ? AppHandle(core).resources(caller.window_label, caller.document) : nullptr;
  };
  handle.manage(state);
  handle.manage(runtime);

  app.register_plugin("updater", [runtime = std::shared_ptr<const updater::UpdaterRuntime>(runtime)](
                                     const PluginCall& call, const Responder& responder) {
    const std::string& command = call.key.command;
    if (command == "check") return run_check(runtime, call, responder);
    // Downloading and installing arrive with the install step.
    if (command == "download" || command == "install" || command == "download_and_install")
      return responder.reject(not_available_error(call.invocation.command));
    responder.reject(command_not_found_error(call.invocation.command));
  });
  return ok_status();
}

}  // namespace nolu::framework
