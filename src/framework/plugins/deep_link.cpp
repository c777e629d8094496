#include <memory>
#include <mutex>
#include <optional>

#include "framework/plugins/plugin_rules.h"
#include "framework/plugins/plugins.h"

namespace nolu::framework {

namespace {

/// The deep links this process was started with.
struct DeepLinkState {
  std::mutex mutex;
  std::optional<std::vector<std::string>> current;
};

}  // namespace

void install_deep_link(Application& app) {
  AppHandle handle = app.handle();
  auto state = std::make_shared<DeepLinkState>();
  auto urls = deep_link_urls(handle.args(), deep_link_schemes(handle.context().plugins));
  if (!urls.empty()) state->current = urls;
  handle.manage(state);
  app.register_plugin("deep-link", [](const PluginCall& call, const Responder& responder) {
    if (call.key.command != "get_current")
      return responder.reject(command_not_found_error(call.invocation.command));
    auto state = call.app.state<DeepLinkState>();
    std::lock_guard lock(state->mutex);
    responder.resolve(state->current ? nlohmann::json(*state->current) : nlohmann::json());
  });
}

void deliver_deep_links(const AppHandle& app, const std::vector<std::string>& args) {
  auto urls = deep_link_urls(args, deep_link_schemes(app.context().plugins));
  if (urls.empty()) return;
  if (auto state = app.state<DeepLinkState>()) {
    std::lock_guard lock(state->mutex);
    state->current = urls;
  }
  (void)app.emit_event("deep-link://new-url", urls);
}

Status register_deep_link_schemes(const AppHandle& app) {
  if (deep_link_schemes(app.context().plugins).empty()) return ok_status();
  // Writing the x-scheme-handler desktop entry comes with the installer's desktop files.
  return fail("scheme registration with the desktop is not available in this build");
}

}  // namespace nolu::framework
