#pragma once

#include <memory>
#include <string>

#include "platform/key_grab_source.h"

namespace nolu::platform {

/// Hotkeys as passive key grabs on the root window, over a display connection
/// of its own. Each combination is grabbed with exactly its modifiers and
/// with the Caps Lock and Num Lock variants, so that the lock keys change
/// nothing; a variant another client holds makes the whole grab fail. Held
/// keys repeat as presses without releases. After a keyboard mapping change
/// every combination is grabbed anew on its new key. `display_name` empty:
/// the DISPLAY environment variable.
std::unique_ptr<KeyGrabSource> make_x11_key_grab_source(std::string display_name = {});

}  // namespace nolu::platform
