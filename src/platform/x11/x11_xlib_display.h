#pragma once

#include <string>

typedef struct _XDisplay Display;

namespace nolu::platform {

/// Opens an Xlib connection of our own (null when the display cannot be
/// opened; an empty name is $DISPLAY). When the X server goes away under it,
/// Xlib's default is to end the whole process from whichever call noticed;
/// on these connections the loss is quiet instead: the call returns, every
/// later call on the connection returns at once, and its thread sees the
/// connection hang up and ends as it does for any lost connection.
Display* open_x11_display(const std::string& name);

/// Closes a connection opened above (also one whose server went away).
void close_x11_display(Display* display);

/// Makes the loss of another library's connection as quiet as ours (the
/// toolkit's own, on which it flushes after each batch of events and loads its
/// cursors): Xlib's default, which the toolkit's handler ends in, would end the
/// process from inside the toolkit.
/// The connection stays its owner's to close.
void quiet_x11_display_loss(Display* display);

}  // namespace nolu::platform
