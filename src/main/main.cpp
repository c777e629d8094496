#include <cstdio>
#include <utility>

#include "framework/application.h"
#include "framework/plugins/plugins.h"
#include "lib/main_context.h"

namespace fw = nolu::framework;

int main(int argc, char** argv) {
  fw::prepare_process_environment();
  fw::AppContext context = nolu::create_main_context_on_large_stack();
  fw::Application app(argc, argv, std::move(context));

  auto single =
      fw::claim_single_instance(app, [](const fw::AppHandle& handle, const auto& args, const auto&) {
        fw::deliver_deep_links(handle, args);
        if (auto main = handle.window("main")) {
          (void)main->unminimize();
          (void)main->show();
        }
      });
  if (!single)
    std::fprintf(stderr, "%s\n", single.error().c_str());
  else if (!single.value())
    return 0;  // the running instance took over
  fw::install_deep_link(app);
  fw::install_autostart(app);
  fw::install_process(app);
  fw::install_opener(app);
  fw::install_log(app, [](const std::string& level, const std::string& message) {
    std::fprintf(stderr, "[%s][webview] %s\n", level.c_str(), message.c_str());
  });

  app.set_dispatcher([](const fw::Invocation& invocation, const fw::Responder& responder) {
    responder.reject("command " + invocation.command + " not available yet");
  });

  if (auto created = app.create_configured_windows(); !created) {
    std::fprintf(stderr, "building the application failed: %s\n", created.error().c_str());
    return 1;
  }
  return app.exec();
}
