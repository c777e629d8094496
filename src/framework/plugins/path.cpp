#include <cstdlib>

#include "framework/plugins/path_rules.h"
#include "framework/plugins/plugins.h"

namespace nolu::framework {

void install_path(Application& app) {
  app.register_plugin("path", [](const PluginCall& call, const Responder& responder) {
    const auto& args = call.invocation.args;
    if (call.key.command != "resolve_directory")
      return responder.reject(command_not_found_error(call.invocation.command));
    auto directory = args.find("directory");
    if (directory == args.end() || !directory->is_number_integer())
      return responder.reject("missing integer argument `directory`");
    std::optional<std::string> relative;
    if (auto path = args.find("path"); path != args.end() && !path->is_null()) {
      if (!path->is_string()) return responder.reject("argument `path` must be a string");
      relative = path->get<std::string>();
    }
    const PathEnvLookup env = [](const std::string& name) -> std::optional<std::string> {
      const char* value = std::getenv(name.c_str());
      return value ? std::optional<std::string>(value) : std::nullopt;
    };
    auto folder = resolve_base_directory(directory->get<int>(), relative, call.app.context().identifier, env);
    if (!folder) return responder.reject(folder.error());
    responder.resolve(folder.value());
  });
}

}  // namespace nolu::framework
