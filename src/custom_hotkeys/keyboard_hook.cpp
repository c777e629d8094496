#include "custom_hotkeys/keyboard_hook.h"

#include <mutex>
#include <optional>
#include <string>

namespace nolu {
namespace {

std::mutex hook_app_mutex;
std::optional<framework::AppHandle> hook_app_handle;

}  // namespace

void start_keyboard_hook(const framework::AppHandle& app) {
  std::lock_guard lock(hook_app_mutex);
  hook_app_handle = app;
}

void dispatch_hook_shortcut(std::string_view action) {
  std::optional<framework::AppHandle> app;
  {
    std::lock_guard lock(hook_app_mutex);
    app = hook_app_handle;
  }
  if (!app) return;
  (void)app->run_on_main([app = *app, action = std::string(action)] { emit_app_shortcut(app, action); });
}

void emit_app_shortcut(const framework::AppHandle& app, std::string_view action) {
  (void)app.emit_event("app-shortcut", nlohmann::json(std::string(action)));
}

void stop_keyboard_hook() {
  std::lock_guard lock(hook_app_mutex);
  hook_app_handle.reset();
}

}  // namespace nolu
