#pragma once

#include <optional>

#include "framework/monitor_model.h"
#include "framework/result.h"
#include "lib/commands/payload_records.h"
#include "lib/input/passthrough_state.h"
#include "lib/windows/desk.h"

namespace nolu {

/// The frame in whole content pixels at `scale`, grown outwards so that every logical pixel asked for
/// is shown; none when it holds no pixel or is not a number.
std::optional<framework::PhysicalRect> frame_pixels(const MainWindowFramePayload& frame, double scale);

/// The pet window shows only `frame` of its content (the page's coordinates, logical pixels), or all
/// of it again; its input shape and overlay follow the window's new place.
Status set_main_window_frame(Desk& desk, MainPassthroughState& passthrough,
                             const std::optional<MainWindowFramePayload>& frame);

}  // namespace nolu
