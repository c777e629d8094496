#include "setup_shells/shell_window.h"

#include <cstdio>
#include <string>

#include "lib/windows/webview_scale.h"

namespace nolu::setup_shells {

namespace fw = framework;

void handle_shell_window_event(const fw::AppHandle& app, fw::WindowEvent& event, const KeepOpen& keep_open) {
  if (event.kind == fw::WindowEvent::Kind::CloseRequested) {
    if (keep_open(app)) event.prevent_close();
    return;
  }
  if (event.kind == fw::WindowEvent::Kind::ScaleFactorChanged) {
    auto window = app.window(event.label);
    if (!window) return;
    if (Status applied = apply_webview_scale(*window, event.scale_factor); !applied) {
      std::fprintf(stderr, "[webview-scale] %s: update scale factor failed: %s\n", event.label.c_str(),
                   applied.error().c_str());
    }
  }
}

void init_shell_window_scale(const fw::AppHandle& app, std::string_view label, std::string_view shell) {
  auto window = app.window(std::string(label));
  if (!window) return;
  if (Status scaled = init_webview_scale(*window); !scaled) {
    std::fprintf(stderr, "[webview-scale] %.*s: initialize failed: %s\n", static_cast<int>(shell.size()),
                 shell.data(), scaled.error().c_str());
  }
}

}  // namespace nolu::setup_shells
