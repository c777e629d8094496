#include <QCoreApplication>

#include "base/app_paths.h"
#include "framework/plugins/plugin_rules.h"
#include "framework/plugins/plugins.h"

namespace nolu::framework {

void install_autostart(Application& app, std::vector<std::string> launch_args) {
  std::string executable = QCoreApplication::applicationFilePath().toStdString();
  app.register_plugin("autostart", [executable, launch_args](const PluginCall& call,
                                                             const Responder& responder) {
    const auto& context = call.app.context();
    std::string path =
        autostart_entry_path(resolve_app_folders(process_environment()).roaming_app_data, context.identifier);
    const auto& command = call.key.command;
    if (command == "is_enabled") return responder.resolve(autostart_entry_enabled(path));
    Status status = command == "enable"
                        ? write_autostart_entry(
                              path, autostart_desktop_entry(context.product_name, executable, launch_args))
                    : command == "disable" ? remove_autostart_entry(path)
                                           : Status(fail(command_not_found_error(call.invocation.command)));
    if (status)
      responder.resolve(nullptr);
    else
      responder.reject(status.error());
  });
}

}  // namespace nolu::framework
