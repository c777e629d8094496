#pragma once

#include <atomic>
#include <cstdint>

namespace nolu {

/// The cursor kinds the pet page sets on the native input overlay: the hand
/// for "pointer", the arrow for "grab" and "grabbing" and for every other kind.
inline constexpr std::uint8_t kDefaultCursorKind = 0;
inline constexpr std::uint8_t kPointerCursorKind = 1;
inline constexpr std::uint8_t kGrabCursorKind = 2;

/// The kind the page last set; the overlay shows it on a window it creates later.
inline std::atomic<std::uint8_t> native_input_cursor_kind{kDefaultCursorKind};

}  // namespace nolu
