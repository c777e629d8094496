#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "platform/desktop_source.h"

namespace nolu::platform {

/// The desktop as the EWMH window manager publishes it, on a connection of
/// its own: struts of the clients in _NET_CLIENT_LIST, the facts of
/// _NET_ACTIVE_WINDOW (pids from _NET_WM_PID, else the X-Resource extension)
/// and activation requests. Each read sends its requests in batches and then
/// waits for their replies. The connection hears the root's and the read
/// clients' property and structure events, which `take_changes` sorts.
/// `display_name` empty: the DISPLAY variable.
Result<std::unique_ptr<DesktopSource>> open_x11_desktop_source(std::string display_name = {});

}  // namespace nolu::platform
