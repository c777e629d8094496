#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "platform/active_window_source.h"

namespace nolu::platform {

/// The active window as the EWMH window manager publishes it in
/// _NET_ACTIVE_WINDOW on the root window, watched on a connection of its own.
/// `display_name` empty: the DISPLAY environment variable.
Result<std::unique_ptr<ActiveWindowSource>> open_x11_active_window_source(std::string display_name = {});

}  // namespace nolu::platform
