#pragma once

namespace nolu::framework {

struct AppCore;

/// Watches whether a compositor blends the screen's windows (the owner of
/// _NET_WM_CM_S<n>) and has every transparent window follow it at once: whole
/// under a compositor, cut to what it draws without one. Without X11 or its
/// fixes extension, or with drawing the software copy does not hold, windows
/// stay whole. Main thread, once the toolkit runs.
void install_compositor_follow(AppCore& core);

}  // namespace nolu::framework
