#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "framework/app_handle.h"
#include "lib/input/input_hook.h"
#include "platform/active_window_source.h"

namespace nolu {

/// What the start opens and set-up starts, for the orderly end.
struct CompanionRuntime {
  /// The desktop's active window, opened as the program starts; null when it
  /// could not be opened (`active_windows_error` says why).
  std::shared_ptr<platform::ActiveWindowSource> active_windows;
  std::string active_windows_error;
  InputHookThread input_hook;
};

/// The companion's one-time set-up, after the configured windows exist and
/// before the event loop: the pet window, network status, managed records,
/// the hidden windows, the tray and the input threads. An error stops the
/// start; every other failure is reported and set-up goes on.
Status setup_app(const framework::AppHandle& app, CompanionRuntime& runtime);

}  // namespace nolu
