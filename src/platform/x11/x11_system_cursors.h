#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "platform/system_cursors.h"

namespace nolu::platform {

/// The desktop's cursors through XFixes on a connection of its own. A
/// replacement gives every cursor named after the arrow, text, link-hand or
/// move cursor (and their aliases) the image of the hand or the arrow, under
/// its own name, so that a restore can reload each name from the cursor theme.
/// `display_name` empty: the DISPLAY environment variable.
Result<std::unique_ptr<SystemCursors>> open_x11_system_cursors(std::string display_name = {});

}  // namespace nolu::platform
