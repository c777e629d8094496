#pragma once

#include <memory>
#include <string>

#include "base/result.h"
#include "platform/pad_source.h"

namespace nolu::platform {

/// Game controllers through SDL2, started on the calling thread, which makes
/// every later call and destroys the source (SDL ends with it). SDL leaves
/// SIGINT and SIGTERM alone and reads controllers whichever window has the
/// focus. A controller takes the lowest free slot when it arrives and keeps
/// it until it is removed; a fifth waits for a free slot. A joystick without
/// a game-controller mapping is ignored. `virtual_pad_script` (a test hook):
/// when not empty, one VirtualPad is attached and played from that file.
/// The error is SDL's text.
Result<std::unique_ptr<PadSource>> open_sdl_pad_source(const std::string& virtual_pad_script = {});

}  // namespace nolu::platform
