#pragma once

#include <memory>

#include "framework/application.h"
#include "framework/result.h"
#include "lib/input/input_hook.h"

namespace nolu {

/// What set-up starts, for the orderly end.
struct CompanionRuntime {
  InputHookThread input_hook;
};

/// The companion's one-time set-up, after the configured windows exist and
/// before the event loop: the pet window, network status, managed records,
/// the hidden windows, the tray and the input threads. An error stops the
/// start; every other failure is reported and set-up goes on.
Status setup_app(const framework::AppHandle& app, CompanionRuntime& runtime);

}  // namespace nolu
