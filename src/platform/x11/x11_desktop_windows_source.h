#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "platform/desktop_windows_source.h"

namespace nolu::platform {

/// The desktop's windows as the EWMH window manager lists them
/// (_NET_CLIENT_LIST_STACKING) plus the shown override-redirect windows, read
/// on a connection of its own, which also watches the root window and the
/// listed windows for changes. `display_name` empty: the DISPLAY environment variable.
Result<std::unique_ptr<DesktopWindowsSource>> open_x11_desktop_windows_source(std::string display_name = {});

}  // namespace nolu::platform
