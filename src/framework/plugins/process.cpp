#include <algorithm>
#include <string>
#include <vector>

#include <QCoreApplication>

#include "framework/plugins/plugins.h"
#include "framework/plugins/relaunch_handover.h"

namespace nolu::framework {

Status restart_process(const AppHandle& app) {
  auto result = app.run_on_main_blocking([app]() -> Status {
    const std::vector<std::string> args(app.args().begin() + std::min<std::size_t>(1, app.args().size()),
                                        app.args().end());
    const std::string program = QCoreApplication::applicationFilePath().toStdString();
    Status started = relaunch_single_instance([&]() -> Status { return start_successor(program, args); });
    if (!started) return started;
    QCoreApplication::exit(0);
    return ok_status();
  });
  if (!result) return fail(result.error());
  return result.value();
}

void install_process(Application& app) {
  app.register_plugin("process", [](const PluginCall& call, const Responder& responder) {
    const auto& command = call.key.command;
    if (command == "exit") {
      auto code = call.invocation.args.find("code");
      int value = (code != call.invocation.args.end() && code->is_number_integer()) ? code->get<int>() : 0;
      responder.resolve(nullptr);
      call.app.exit(value);
      return;
    }
    if (command == "restart") {
      Status status = restart_process(call.app);
      if (status)
        responder.resolve(nullptr);
      else
        responder.reject(status.error());
      return;
    }
    responder.reject(command_not_found_error(call.invocation.command));
  });
}

}  // namespace nolu::framework
