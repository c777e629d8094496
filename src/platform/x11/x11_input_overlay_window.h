#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/input_overlay_window.h"

typedef struct _XDisplay Display;
struct xcb_connection_t;

namespace nolu::platform {

/// The input overlay as an InputOnly, override-redirect X window named
/// "DesktopPlimInput", on the connection of the program's toolkit (whose
/// event loop hands its events to `decode`). It is kept just above the
/// top-level window (the window manager's frame) of the pet window.
class X11InputOverlayWindow : public InputOverlayWindow {
 public:
  /// `pet_window` gives the pet's X window now (0 when it has none).
  X11InputOverlayWindow(Display* display, std::function<std::uint32_t()> pet_window);
  ~X11InputOverlayWindow() override;

  bool create() override;
  void place(std::int32_t x, std::int32_t y, std::uint32_t width, std::uint32_t height) override;
  bool set_input_shape(const std::vector<ShapeRect>& rects) override;
  void show() override;
  void hide() override;
  void set_cursor(OverlayCursor cursor) override;

  /// The overlay's X window; 0 before `create`.
  std::uint32_t window() const { return window_; }
  bool shown() const { return shown_; }
  /// Restacks the shown overlay when it is not right above `pet_frame` in
  /// `stacking` (the root's children, bottom first).
  void keep_above(std::uint32_t pet_frame, const std::vector<std::uint64_t>& stacking);

  /// The pointer event of an X event of the overlay window, none for any
  /// other event. `event` is an xcb_generic_event_t.
  static std::optional<OverlayPointerEvent> decode(const void* event, std::uint32_t window);

 private:
  std::uint32_t pet_frame() const;
  void stack_above(std::uint32_t frame);

  Display* display_;
  xcb_connection_t* connection_;
  std::function<std::uint32_t()> pet_window_;
  std::uint32_t root_ = 0;
  std::uint32_t window_ = 0;
  bool shown_ = false;
  unsigned long arrow_ = 0;
  unsigned long hand_ = 0;
};

}  // namespace nolu::platform
