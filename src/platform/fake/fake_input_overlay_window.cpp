#include "platform/fake/fake_input_overlay_window.h"

namespace nolu::platform {

bool FakeInputOverlayWindow::create() {
  calls.push_back("create");
  if (fail_creates > 0) {
    --fail_creates;
    return false;
  }
  created = true;
  return true;
}

void FakeInputOverlayWindow::place(std::int32_t x, std::int32_t y, std::uint32_t width,
                                   std::uint32_t height) {
  calls.push_back("place " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(width) + "x" +
                  std::to_string(height));
}

bool FakeInputOverlayWindow::set_input_shape(const std::vector<ShapeRect>& rects) {
  calls.push_back("shape " + std::to_string(rects.size()));
  if (fail_shape) return false;
  shape = rects;
  return true;
}

void FakeInputOverlayWindow::show() {
  calls.push_back("show");
  shown = true;
}

void FakeInputOverlayWindow::hide() {
  calls.push_back("hide");
  shown = false;
}

void FakeInputOverlayWindow::set_cursor(OverlayCursor c) {
  calls.push_back(c == OverlayCursor::hand ? "cursor hand" : "cursor arrow");
  cursor = c;
}

}  // namespace nolu::platform
