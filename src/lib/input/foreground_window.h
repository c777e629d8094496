#pragma once

#include <cstdint>

// LAST_FOREGROUND_WINDOW: the last window of another program that had the
// focus, for the focus hand-back. Set at start, replaced by the input hook
// when the focus moves on; 0 means none.
namespace nolu {

/// Stores `window` (0 clears the slot).
void remember_foreground_window(std::uint64_t window);
std::uint64_t last_foreground_window();

}  // namespace nolu
