#pragma once

#include <cstdint>
#include <vector>

#include "lib/input/input_events.h"
#include "platform/desktop_windows_source.h"

// The foreign topmost probe: small always-on-top windows of other programs
// below the pet, to which the pet yields the pointer. Kept as a list of
// rectangles for the input hook, which tests the cursor against it.
namespace nolu {

inline constexpr std::int32_t kForeignTopmostMinSide = 33;
inline constexpr std::int32_t kForeignTopmostMaxWidth = 720;
inline constexpr std::int32_t kForeignTopmostMaxHeight = 560;

/// The windows the pet yields to, topmost first: of the managed windows those
/// below the pet window (`pet`, bottom-first list), and every override-redirect
/// window, that are shown, not click-through, always on top (override-redirect
/// ones count as such, like the popup menus and tooltips of other systems),
/// not a dock or the desktop, of a known process other than `own_pid`, and
/// 33 to 720 pixels wide and 33 to 560 high.
std::vector<ScreenRect> foreign_topmost_windows(const std::vector<platform::DesktopWindow>& windows,
                                                std::uint64_t pet, std::uint32_t own_pid);

}  // namespace nolu
