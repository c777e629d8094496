#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QMenu>

#include "build_kind/test_hook.h"
#include "framework/app_core.h"

namespace nolu::framework {

namespace {

void add_hidden_windows(AppCore& core, int count) {
  for (int i = 1; i <= count && i <= 32; ++i) {
    WindowConfig config;
    config.label = "test-hidden-" + std::to_string(i);
    config.url = "index.html#/test-hidden";
    config.title = config.label;
    config.visible = false;
    config.decorations = false;
    config.transparent = true;
    config.skip_taskbar = true;
    core.context.windows.push_back(config);
  }
}

/// Calls kept unanswered until a page releases them, so that tests can have an
/// answer arrive whenever they like (after a reload, say). Main thread only.
struct HeldCall {
  Responder responder;
  nlohmann::json value;
  std::optional<ProgressChannel> channel;
};

void add_bridge_probe(AppCore& core) {
  auto held = std::make_shared<std::vector<HeldCall>>();
  core.plugins["test"] = [held](const PluginCall& call, const Responder& responder) {
    const auto& command = call.key.command;
    if (command == "hold") {
      auto value = call.invocation.args.find("value");
      std::optional<ProgressChannel> channel;
      if (call.invocation.args.contains("onEvent")) {
        auto named = channel_argument(call.invocation, "onEvent");
        if (!named) return responder.reject(named.error());
        channel = named.value();
      }
      held->push_back({responder, value == call.invocation.args.end() ? nlohmann::json() : *value, channel});
      return;
    }
    if (command == "held") return responder.resolve(held->size());
    if (command == "release") {
      auto calls = std::move(*held);
      held->clear();
      for (const HeldCall& one : calls) {
        if (one.channel) (void)call.app.send_channel_message(*one.channel, one.value);
        one.responder.resolve(one.value);
      }
      return responder.resolve(calls.size());
    }
    if (command == "emit_native") {
      // As the program sends it: tests play the menus' choices without the menus.
      const auto& args = call.invocation.args;
      auto event = args.find("event");
      auto target = args.find("target");
      if (event == args.end() || !event->is_string())
        return responder.reject("missing string argument `event`");
      const nlohmann::json payload = args.contains("payload") ? args["payload"] : nlohmann::json();
      Status sent = target != args.end() && target->is_string()
                        ? call.app.emit_to(target->get<std::string>(), event->get<std::string>(), payload)
                        : call.app.emit_event(event->get<std::string>(), payload);
      return sent ? responder.resolve(nullptr) : responder.reject(sent.error());
    }
    if (command == "live_menus") {
      std::size_t menus = 0;
      for (QWidget* widget : QApplication::allWidgets())
        if (qobject_cast<QMenu*>(widget)) ++menus;
      return responder.resolve(menus);
    }
    responder.reject(command_not_found_error(call.invocation.command));
  };
  for (const char* key : {"plugin:test|hold", "plugin:test|held", "plugin:test|release",
                          "plugin:test|emit_native", "plugin:test|live_menus"})
    core.context.permissions.grants.push_back({key, "*", std::nullopt});
}

}  // namespace

void install_test_hooks(AppCore& core) {
  // NOLU_TEST_HIDDEN_WINDOWS=N pre-creates N hidden windows ("test-hidden-1"...)
  // beside the configured ones, to measure what hidden windows cost.
  if (const auto hidden = test_hook("NOLU_TEST_HIDDEN_WINDOWS"); hidden && !hidden->empty())
    add_hidden_windows(core, std::atoi(hidden->c_str()));
  // NOLU_TEST_BRIDGE_PROBE=1 opens plugin:test|hold {value, onEvent?} (kept
  // unanswered), |held (how many are kept), |release (answers them all,
  // sending each value on its channel first), |emit_native {event, payload,
  // target?} (sends the event as the program does, also one pages may not
  // emit) and |live_menus (how many menu widgets exist) to every window.
  if (test_hook("NOLU_TEST_BRIDGE_PROBE") == "1") add_bridge_probe(core);
}

}  // namespace nolu::framework
