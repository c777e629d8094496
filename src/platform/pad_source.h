#pragma once

#include <cstdint>
#include <optional>

namespace nolu::platform {

/// One controller's state in XInput's terms.
struct XInputPadState {
  std::uint16_t buttons = 0;  // XInput's button bits
  std::uint8_t left_trigger = 0;
  std::uint8_t right_trigger = 0;
  std::int16_t thumb_lx = 0;  // sticks: -32768 to 32767, y pointing up
  std::int16_t thumb_ly = 0;
  std::int16_t thumb_rx = 0;
  std::int16_t thumb_ry = 0;

  bool operator==(const XInputPadState&) const = default;
};

inline constexpr unsigned kPadSlots = 4;

/// Up to four game controllers in slots 0 to 3, read from one thread only.
class PadSource {
 public:
  virtual ~PadSource() = default;

  /// Takes in what happened since the last call (controllers that came or
  /// went); called once per poll cycle.
  virtual void refresh() = 0;
  /// The controller in a slot, or none when the slot is empty.
  virtual std::optional<XInputPadState> get_state(unsigned slot) = 0;
};

}  // namespace nolu::platform
