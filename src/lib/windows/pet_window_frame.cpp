#include "lib/windows/pet_window_frame.h"

#include <algorithm>
#include <cmath>

#include "lib/windows/aux_windows.h"
#include "lib/windows/window_errors.h"
#include "lib/windows/window_labels.h"

namespace nolu {

std::optional<framework::PhysicalRect> frame_pixels(const MainWindowFramePayload& frame, double scale) {
  if (!(scale > 0) || !std::isfinite(frame.x) || !std::isfinite(frame.y) || !std::isfinite(frame.width) ||
      !std::isfinite(frame.height) || !(frame.width > 0) || !(frame.height > 0))
    return std::nullopt;
  constexpr double kLimit = 1 << 20;  // far beyond any monitor, so the sums below cannot overflow
  auto edge = [&](double logical, bool upper) {
    const double physical = std::clamp(logical * scale, -kLimit, kLimit);
    return static_cast<int>(upper ? std::ceil(physical) : std::floor(physical));
  };
  const int x0 = edge(frame.x, false);
  const int y0 = edge(frame.y, false);
  const int x1 = edge(frame.x + frame.width, true);
  const int y1 = edge(frame.y + frame.height, true);
  if (x1 <= x0 || y1 <= y0) return std::nullopt;
  return framework::PhysicalRect{x0, y0, x1 - x0, y1 - y0};
}

Status set_main_window_frame(Desk& desk, const std::optional<MainWindowFramePayload>& frame) {
  const std::string main(kMainWindow);
  if (!desk.has_window(main)) return fail(kMainWindowMissing);
  std::optional<framework::PhysicalRect> pixels;
  if (frame) {
    pixels = frame_pixels(*frame, monitor_for_window(desk, main).scale);
    if (!pixels) return fail("invalid window frame");
  }
  return desk.set_content_frame(main, pixels);
}

}  // namespace nolu
