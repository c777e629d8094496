#pragma once

#include <optional>

#include "base/result.h"
#include "framework/monitor_model.h"
#include "lib/commands/payload_records.h"
#include "lib/windows/desk.h"

namespace nolu {

/// The frame in whole content pixels at `scale`, grown outwards so that every logical pixel asked for
/// is shown; none when it holds no pixel or is not a number.
std::optional<framework::PhysicalRect> frame_pixels(const MainWindowFramePayload& frame, double scale);

/// The pet window draws only `frame` of its page (the page's coordinates, logical pixels), or all of
/// it again. The window neither moves nor changes its size: its input shape and overlay stay.
Status set_main_window_frame(Desk& desk, const std::optional<MainWindowFramePayload>& frame);

}  // namespace nolu
