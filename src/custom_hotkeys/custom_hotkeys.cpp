#include "custom_hotkeys/custom_hotkeys.h"

#include <memory>
#include <mutex>
#include <string>
#include <system_error>

#include "base/app_paths.h"
#include "custom_hotkeys/hotkey_requests.h"
#include "custom_hotkeys/hotkey_state.h"
#include "custom_hotkeys/hotkey_window.h"
#include "custom_hotkeys/keyboard_hook.h"
#include "custom_hotkeys/shortcuts_file.h"
#include "lib/core/bounded_thread.h"
#include "lib/core/native_report.h"
#include "lib/storage/statistics_files.h"
#include "platform/x11/x11_key_grab_source.h"

namespace nolu {
namespace {

struct HotkeyThread {
  std::mutex mutex;
  std::shared_ptr<platform::KeyGrabSource> source;
  BoundedThread running;
};

HotkeyThread& hotkey_thread() {
  static HotkeyThread running;
  return running;
}

Result<std::filesystem::path> data_folder(const framework::AppHandle& app) {
  return statistics_data_folder(process_environment(), app.context().identifier);
}

HotkeyWindowServices app_services(const framework::AppHandle& app) {
  HotkeyWindowServices services;
  services.save = [app](const Shortcuts& shortcuts) -> Status {
    auto folder = data_folder(app);
    if (!folder) return Error{folder.error()};
    return save_shortcuts(folder.value(), shortcuts);
  };
  services.emit = [app](const std::string& event, const nlohmann::ordered_json& payload) {
    (void)app.emit_event(event, payload);
  };
  services.dispatch_f12 = dispatch_hook_shortcut;
  return services;
}

}  // namespace

Status start_custom_hotkeys(const framework::AppHandle& app) {
  store_current_shortcuts(process_hotkeys(), load_shortcuts(data_folder(app)));
  HotkeyThread& running = hotkey_thread();
  std::lock_guard lock(running.mutex);
  if (running.running.thread.joinable()) return ok_status();
  auto source = std::shared_ptr<platform::KeyGrabSource>(platform::make_x11_key_grab_source());
  try {
    start_bounded_thread(running.running, [source, services = app_services(app)] {
      try {
        Status ran = run_hotkey_window(*source, process_hotkeys(), process_hotkey_requests(), services);
        if (!ran) report_native_problem("[hotkey] hotkey window ended: " + ran.error());
      } catch (const std::exception& e) {
        report_native_problem(std::string("[hotkey] hotkey window failed: ") + e.what());
      }
    });
  } catch (const std::system_error& e) {
    return fail(std::string("failed to spawn hotkey thread: ") + e.what());
  }
  running.source = std::move(source);
  return ok_status();
}

void resume_hotkeys(const framework::AppHandle&) {
  (void)send_hotkey_request(std::nullopt, HotkeyRequestMode::resume);
}

bool stop_custom_hotkeys(std::chrono::milliseconds bound) {
  stop_keyboard_hook();
  HotkeyThread& running = hotkey_thread();
  std::lock_guard lock(running.mutex);
  if (running.source) running.source->stop();
  return join_within(running.running, bound);
}

}  // namespace nolu
