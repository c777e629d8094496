#pragma once

#include <string_view>

#include "framework/app_handle.h"

// F12 bindings reach the pages from the main thread through the handle kept here.
namespace nolu {

/// Keeps the application handle (replacing an earlier one) through which F12
/// bindings are dispatched; before it, their presses emit nothing.
void start_keyboard_hook(const framework::AppHandle& app);
/// Hands an F12 binding's action to the main thread, which emits "app-shortcut";
/// dropped when no handle is kept or the event loop has ended.
void dispatch_hook_shortcut(std::string_view action);
/// Emits "app-shortcut" with the action name; a failure is ignored.
void emit_app_shortcut(const framework::AppHandle& app, std::string_view action);
/// Lets go of the kept handle, at the end of the run.
void stop_keyboard_hook();

}  // namespace nolu
