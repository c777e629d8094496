#include "framework/plugins/plugins.h"

namespace nolu::framework {

namespace {

/// Levels arrive as names or as the numbers 1 (trace) to 5 (error).
std::string level_name(const nlohmann::json& level) {
  static const char* names[] = {"trace", "debug", "info", "warn", "error"};
  if (level.is_number_integer()) {
    int value = level.get<int>();
    return value >= 1 && value <= 5 ? names[value - 1] : "";
  }
  if (!level.is_string()) return "";
  std::string text = level.get<std::string>();
  if (text == "warning") return "warn";
  for (const char* name : names)
    if (text == name) return text;
  return "";
}

}  // namespace

void install_log(Application& app, LogSink sink) {
  app.register_plugin("log", [sink](const PluginCall& call, const Responder& responder) {
    if (call.key.command != "log") return responder.reject(command_not_found_error(call.invocation.command));
    const auto& args = call.invocation.args;
    std::string level = level_name(args.contains("level") ? args["level"] : nlohmann::json());
    if (level.empty()) return responder.reject("unknown log level");
    auto message = args.find("message");
    if (message == args.end() || !message->is_string())
      return responder.reject("missing string argument `message`");
    if (sink) sink(level, message->get<std::string>());
    responder.resolve(nullptr);
  });
}

}  // namespace nolu::framework
