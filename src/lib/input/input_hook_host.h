#pragma once

#include <memory>

#include "framework/app_handle.h"
#include "lib/input/input_hook.h"

namespace nolu {

/// The input hook's view of the running program: events go to the pet window
/// only, window work runs on the main thread, failures go to the program log.
class AppInputHookHost : public InputHookHost {
 public:
  explicit AppInputHookHost(framework::AppHandle app);

  void emit(const HookEmit& emit) override;
  bool hotkeys_suspended() const override;
  void remember_foreground_window(std::uint64_t window) override;
  bool post_to_main(std::function<void()> task) override;
  void log_error(std::string_view line) override;
  void run_window_work(const WindowWork& work) override;

 private:
  framework::AppHandle app_;
};

}  // namespace nolu
