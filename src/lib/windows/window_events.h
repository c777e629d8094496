#pragma once

#include "framework/application.h"

namespace nolu {

/// The one handler of every window event of the companion (main thread):
/// close requests of the pet window become "tray-quit", those of the
/// auxiliary windows hide them; focus and scale changes are followed.
void on_window_event(const framework::AppHandle& app, framework::WindowEvent& event);

}  // namespace nolu
