#pragma once

#include <memory>

#include "framework/application.h"
#include "framework/result.h"
#include "platform/input_source.h"

namespace nolu {

/// What set-up starts that shutdown stops.
struct CompanionRuntime {
  std::shared_ptr<platform::InputSource> input_source;
};

/// The companion's one-time set-up, after the configured windows exist and
/// before the event loop: the pet window, network status, managed records,
/// the hidden windows, the tray and the input threads. An error stops the
/// start; every other failure is reported and set-up goes on.
Status setup_app(const framework::AppHandle& app, CompanionRuntime& runtime);

}  // namespace nolu
