#pragma once

#include <string>
#include <vector>

#include "platform/input_overlay_window.h"

namespace nolu::platform {

/// Records the overlay window's calls ("create", "place 10,20 300x200",
/// "shape 2", "show", "hide", "cursor hand") and its state.
class FakeInputOverlayWindow : public InputOverlayWindow {
 public:
  bool create() override;
  void place(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) override;
  bool set_input_shape(const std::vector<ShapeRect>& rects) override;
  void show() override;
  void hide() override;
  void set_cursor(OverlayCursor cursor) override;

  std::vector<std::string> calls;
  std::vector<ShapeRect> shape;
  bool created = false;
  bool shown = false;
  OverlayCursor cursor = OverlayCursor::arrow;
  /// How many of the next `create` calls fail.
  int fail_creates = 0;
  bool fail_shape = false;
};

}  // namespace nolu::platform
