#pragma once

#include <chrono>

#include "base/result.h"
#include "framework/app_handle.h"

// The hotkeys' start and end on the running application.
namespace nolu {

/// Loads the bindings from "shortcuts.json" (the defaults when it cannot be
/// used) and starts the hotkey thread, once per process. A thread that
/// cannot be created is returned as an error.
Status start_custom_hotkeys(const framework::AppHandle& app);
/// Ends a capture a page left open; the answer is not needed.
void resume_hotkeys(const framework::AppHandle& app);
/// Ends the hotkey thread (its grabs go with its connection) and waits up to
/// `bound` for it; false when it is still running then.
bool stop_custom_hotkeys(std::chrono::milliseconds bound);

}  // namespace nolu
