#pragma once

class QWindow;

namespace nolu::framework {

/// EWMH hints Qt has no flag for. Before the window is mapped they are written
/// to _NET_WM_STATE; afterwards they are asked of the window manager.
void set_x11_skip_taskbar(QWindow* window, bool on);

}  // namespace nolu::framework
