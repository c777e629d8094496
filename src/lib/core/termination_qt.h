#pragma once

#include "framework/app_handle.h"

namespace nolu {

/// The program's answer to SIGTERM and SIGINT (main thread): the pages get
/// "tray-quit" so they save their counts and call exit_app; the program ends
/// with code 0 by itself when they have not done so within the grace period,
/// at once for a second signal or without the pet window.
void handle_termination_signal(const framework::AppHandle& app);

/// The same end for a hang-up (SIGHUP), which never ends the program at once (main thread).
void handle_hang_up(const framework::AppHandle& app);

/// The same end when the display has gone away under the program (main thread).
void handle_display_lost(const framework::AppHandle& app);

}  // namespace nolu
