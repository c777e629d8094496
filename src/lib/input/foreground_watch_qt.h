#pragma once

#include <memory>

#include "lib/input/input_hook.h"
#include "platform/active_window_source.h"

namespace nolu {

/// Keeps the foreground entry of the input hook's snapshot current from the
/// main thread: published now, and again whenever the window manager
/// announces another active window. A lost source is reported once and the
/// last published window stays.
void watch_foreground_window(std::shared_ptr<platform::ActiveWindowSource> source,
                             std::shared_ptr<WindowSnapshotCell> cell);

}  // namespace nolu
