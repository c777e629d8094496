#include "lib/input/input_hook_host.h"

#include <string>

#include "custom_hotkeys/hotkey_state.h"
#include "lib/core/app_log.h"
#include "lib/core/input_window_wiring.h"
#include "lib/core/native_report.h"
#include "lib/input/foreground_window.h"
#include "lib/windows/window_labels.h"

namespace nolu {

AppInputHookHost::AppInputHookHost(framework::AppHandle app) : app_(std::move(app)) {}

void AppInputHookHost::emit(const HookEmit& emit) {
  if (emit.target == EmitTarget::main) {
    (void)app_.emit_to(std::string(kMainWindow), emit.event, emit.payload);
  } else {
    (void)app_.emit_event(emit.event, emit.payload);
  }
}

bool AppInputHookHost::hotkeys_suspended() const { return nolu::hotkeys_suspended(); }

void AppInputHookHost::remember_foreground_window(std::uint64_t window) {
  if (window != last_foreground_window()) nolu::remember_foreground_window(window);
}

bool AppInputHookHost::post_to_main(std::function<void()> task) {
  return app_.run_on_main(std::move(task)).ok();
}

void AppInputHookHost::log_error(std::string_view line) { app_log(LogLevel::error, kNativeLogTarget, line); }

void AppInputHookHost::run_window_work(const WindowWork& work) { run_hook_window_work(app_, work); }

}  // namespace nolu
