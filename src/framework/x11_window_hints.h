#pragma once

class QWindow;

namespace nolu::framework {

/// EWMH hints Qt has no flag for. Before the window is mapped they are written
/// to _NET_WM_STATE; afterwards they are asked of the window manager.
void set_x11_skip_taskbar(QWindow* window, bool on);

/// Lets the pointer through the frame the window manager put around a
/// click-through window (or stops that): the window's own empty input shape
/// does not reach its frame, which would catch every click.
void set_x11_frame_click_through(QWindow* window, bool on);

}  // namespace nolu::framework
