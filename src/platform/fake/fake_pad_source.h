#pragma once

#include <array>
#include <optional>

#include "platform/pad_source.h"

namespace nolu::platform {

/// Controllers a test plugs in, moves and unplugs; counts the reads.
class FakePadSource : public PadSource {
 public:
  /// The state a slot answers from now on; none unplugs it.
  void set(unsigned slot, std::optional<XInputPadState> state) { slots_.at(slot) = state; }
  int reads(unsigned slot) const { return reads_.at(slot); }
  int refreshes() const { return refreshes_; }

  void refresh() override { ++refreshes_; }
  std::optional<XInputPadState> get_state(unsigned slot) override {
    ++reads_.at(slot);
    return slots_.at(slot);
  }

 private:
  std::array<std::optional<XInputPadState>, kPadSlots> slots_{};
  std::array<int, kPadSlots> reads_{};
  int refreshes_ = 0;
};

}  // namespace nolu::platform
