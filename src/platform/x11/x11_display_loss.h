#pragma once

#include <functional>

namespace nolu::platform {

/// Keeps the program running when its X display goes away (the end of the
/// desktop session, a stopped X server). The toolkit would end the process
/// from inside its event loop with exit(), while the pages and the worker
/// threads still run, and never let the program save what it counted. Instead
/// the toolkit's X source in the main loop is stilled once its connection has
/// broken, and `on_lost` runs once on the main thread, in a later turn of the
/// loop, which goes on without a display until the program ends itself.
/// Call it on the main thread after the application is made. False when the
/// loop is not one this can watch (no X connection, not a glib loop); the
/// toolkit's own handling then stays.
bool watch_x11_display_loss(std::function<void()> on_lost);

/// Whether the display went away under the program (main thread).
bool x11_display_lost();

}  // namespace nolu::platform
