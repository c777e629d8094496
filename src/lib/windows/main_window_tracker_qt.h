#pragma once

#include <memory>

#include "base/result.h"
#include "framework/app_handle.h"
#include "lib/input/input_hook.h"

namespace nolu {

/// Keeps the pet window's entry of the input hook's snapshot current (main
/// thread): native id, outer rectangle, page origin and scale, published now
/// and again whenever the window moves, resizes or changes monitor; cleared
/// when the window is gone. An error when the pet window does not exist.
Status track_main_window(const framework::AppHandle& app, std::shared_ptr<WindowSnapshotCell> cell);

}  // namespace nolu
