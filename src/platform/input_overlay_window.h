#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace nolu::platform {

/// A rectangle of a window in pixels; right and bottom exclusive.
struct ShapeRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  bool operator==(const ShapeRect&) const = default;
};

enum class OverlayCursor : std::uint8_t { arrow, hand };

/// What the input overlay window receives, in screen pixels.
struct OverlayPointerEvent {
  enum class Kind : std::uint8_t { move, press, release, leave };
  Kind kind = Kind::move;
  /// The pointer button of a press or release: 1 left, 2 middle, 3 right,
  /// 4 to 7 wheel steps, 8 back, 9 forward.
  std::uint32_t button = 0;
  std::int32_t x = 0;
  std::int32_t y = 0;

  bool operator==(const OverlayPointerEvent&) const = default;
};

/// The invisible window that takes the pointer over the pet: never activated,
/// kept just above the pet window, taking the pointer only within its input
/// shape, holding it from a press to the last release.
class InputOverlayWindow {
 public:
  virtual ~InputOverlayWindow() = default;

  /// Creates the window, hidden; false when it could not be made (a later call tries again).
  virtual bool create() = 0;
  /// Moves and sizes it (screen pixels).
  virtual void place(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) = 0;
  /// Where it takes the pointer, relative to its top-left corner; false on failure.
  virtual bool set_input_shape(const std::vector<ShapeRect>& rects) = 0;
  /// Shows it just above the pet window.
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void set_cursor(OverlayCursor cursor) = 0;
};

}  // namespace nolu::platform
