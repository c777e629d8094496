#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/result.h"
#include "lib/commands/payload_records.h"
#include "lib/input/input_events.h"
#include "native_input_overlay/overlay_hit_index.h"
#include "platform/input_overlay_window.h"

// The native input overlay: an invisible window over the pet window that
// takes the pointer on the page's input rectangles while the pet's web view
// ignores it, and reports what it receives as "mouse-move" and "mouse-button"
// with the member id of a room member's pet under the cursor.
namespace nolu {

/// Where the overlay goes: the pet window's page area (screen pixels) and its scale.
struct OverlayPlacement {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double scale = 1;

  bool operator==(const OverlayPlacement&) const = default;
};

/// What the input hook is told: whether the overlay is enabled, and its
/// rectangles while it is live (empty otherwise).
using OverlayPublisher = std::function<void(bool enabled, const std::vector<ScreenRect>& live_rects)>;

/// The overlay's state, one for the process, behind one mutex. Every use
/// runs on the main thread; the event path only tries the lock and treats a
/// held one as a miss.
struct NativeInputOverlay {
  NativeInputOverlay(std::shared_ptr<platform::InputOverlayWindow> window, OverlayPublisher publish);

  std::mutex mutex;
  OverlayHitIndex hit_index;
  bool window_created = false;
  bool enabled = false;
  bool suspended = false;
  bool active = false;
  /// The pet window is viewable: while the window manager keeps it hidden
  /// (another workspace, iconified, "show desktop") nothing takes its place.
  bool pet_shown = true;

  /// What the window was last given, so that an unchanged update costs no window call.
  std::optional<OverlayPlacement> placed;
  std::optional<std::vector<platform::ShapeRect>> shaped;
  bool shown = false;
  /// What the hook was last told.
  std::optional<std::pair<bool, std::vector<ScreenRect>>> published;

  std::shared_ptr<platform::InputOverlayWindow> window;
  OverlayPublisher publish;
};

/// Called by `set_main_hit_region`: enabled is the page's wish for native
/// input and neither passthrough nor the forced update. Creates the window at
/// the first enabled update with a rectangle; places it over the page,
/// shapes and indexes it, shows or hides it. Without a placement (the pet
/// window cannot be read) only `enabled` and `active` change.
void update_native_input_overlay(NativeInputOverlay& o, const Result<OverlayPlacement>& placement,
                                 const std::vector<MainHitRegion>& regions, bool enabled);

/// Hidden while the dock menu is open and during a monitor switch.
void suspend_native_input_overlay(NativeInputOverlay& o, bool suspended);

/// Hidden, and publishing no rectangle, while the pet window is not viewable;
/// shown again with it.
void set_native_input_overlay_pet_shown(NativeInputOverlay& o, bool shown);

bool native_input_overlay_enabled(NativeInputOverlay& o);

/// Live: enabled, active, not suspended and over a shown pet; only a live overlay takes the pointer.
bool native_input_overlay_live(const NativeInputOverlay& o);

/// The member whose rectangle is under the point; none when the overlay is
/// not live, its state is busy, or the point is on the own pet or nothing.
std::optional<std::uint64_t> overlay_hit_member(NativeInputOverlay& o, std::int32_t x, std::int32_t y);

/// The page events for one pointer event of the window, to the window `main`:
/// a "mouse-move" before every press and release, "mouse-button" with
/// "left", "middle", "right", "back" or "forward"; wheel steps give nothing.
std::vector<HookEmit> overlay_pointer_emits(NativeInputOverlay& o,
                                            const platform::OverlayPointerEvent& event);

/// Shows the cursor kind at once: 1 (pointer) the hand, every other kind the arrow.
void apply_overlay_cursor_kind(NativeInputOverlay& o, std::uint8_t kind);

}  // namespace nolu
