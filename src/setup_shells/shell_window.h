#pragma once

#include <functional>
#include <string_view>

#include "framework/application.h"

namespace nolu::setup_shells {

/// Whether the shell's work (an install, a removal) must keep its window open.
using KeepOpen = std::function<bool(const framework::AppHandle&)>;

/// The window events of both shells: a close is refused while `keep_open`
/// says so, and a window's web view follows its new scale factor.
void handle_shell_window_event(const framework::AppHandle& app, framework::WindowEvent& event,
                               const KeepOpen& keep_open);

/// After the framework created the shell's window `label`: its web view
/// follows the window's scale; a failure is written to the standard error
/// under the shell's name.
void init_shell_window_scale(const framework::AppHandle& app, std::string_view label, std::string_view shell);

}  // namespace nolu::setup_shells
