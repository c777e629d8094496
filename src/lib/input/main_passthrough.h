#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "lib/commands/payload_records.h"
#include "lib/input/cursor_override.h"
#include "lib/input/input_events.h"
#include "lib/input/passthrough_state.h"

// Pointer passthrough of the pet window: which parts of it take the mouse
// (hit regions), its shape, its click-through, and the rectangles handed to
// the native input overlay. Everything here runs on the main thread; an apply
// asked for on another thread is carried out there.
namespace nolu {

/// The pet window's page origin (physical pixels), page size (physical) and
/// scale factor (physical pixels per page pixel).
struct PetWindowGeometry {
  double inner_x = 0;
  double inner_y = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double scale = 1;
};

/// What passthrough needs of the running program. The Qt side implements it;
/// tests record the calls.
class PassthroughHost {
 public:
  virtual ~PassthroughHost() = default;

  /// The pet window "main" exists.
  virtual bool pet_exists() const = 0;
  virtual Result<PetWindowGeometry> pet_geometry() const = 0;
  /// The cursor in physical screen pixels.
  virtual Result<std::pair<double, double>> cursor_position() const = 0;
  /// Lets the pointer through the whole pet window, or not; the window never takes the focus.
  virtual void set_pet_ignores_pointer(bool ignore) = 0;
  /// Cuts the pet window to the rectangles (relative to the page's origin,
  /// physical pixels; an empty list leaves nothing), or gives it its whole
  /// area back (none).
  virtual Status set_pet_shape(const std::optional<std::vector<ScreenRect>>& rects) = 0;
  /// The forced update has locked the pet.
  virtual bool force_update_locked() const = 0;
  /// Takes the title bar off the pet window if it has one.
  virtual void strip_pet_caption() = 0;
  /// Gives the focus back to the window that had it before the pet.
  virtual void restore_foreground_window() = 0;
  /// Places, shapes, shows or hides the native input overlay.
  virtual void update_native_input_overlay(const std::vector<MainHitRegion>& regions, bool enabled) = 0;
  virtual bool native_input_overlay_enabled() const = 0;
  /// Shows the overlay's cursor for the kind at once (1: the hand, else the arrow).
  virtual void show_native_input_cursor(std::uint8_t kind) = 0;
  /// Tells the input hook where the pet takes the pointer.
  virtual void publish_pet_input(bool ignoring, const std::optional<std::vector<ScreenRect>>& shape) = 0;
  /// One diagnostic line for standard error.
  virtual void write_diagnostic(std::string_view line) = 0;
  /// Runs `work` on the main thread and waits for it to end; at once when
  /// called there. Once the main thread runs no more, `work` is dropped.
  virtual void run_on_main(const std::function<void()>& work) = 0;
};

/// The pet window's shape last applied, by its signature (see
/// `window_region_signature`); empty when forgotten.
struct WindowRegionMemory {
  std::mutex mutex;
  std::string signature;
  /// The rects the signature was made of: the same rects again need no new
  /// signature (writing one costs a formatted number per edge on every move).
  std::vector<MainHitRegion> rects;
  bool shaped = false;
};

/// Passthrough on the running program: its host and what it remembers
/// between calls. Registered as managed state by set-up.
struct MainPassthroughDriver {
  explicit MainPassthroughDriver(std::shared_ptr<PassthroughHost> h) : host(std::move(h)) {}

  std::shared_ptr<PassthroughHost> host;
  WindowRegionMemory region;
  std::atomic<bool> main_caption_checked{false};
  /// The last shape failed: the next failure is the same outage and is not reported again.
  bool shape_failing = false;
  /// What the input hook was last told.
  bool published_ignoring = false;
  std::optional<std::vector<ScreenRect>> published_shape;
  bool published_once = false;
};

inline constexpr std::size_t kMaxHitRegions = 512;
inline constexpr std::string_view kTooManyHitRegions = "视觉区域候选最多 512 块";

/// "full" when not shaped, "empty" when shaped without rects, otherwise each
/// rect's left, top, width and height with one decimal, joined by "," and
/// ended by ";". Rects that agree to one decimal give the same text.
std::string window_region_signature(const std::vector<MainHitRegion>& rects, bool shaped);

/// The pet window's shape for the rects: each rounded outwards to physical
/// pixels and cut to the window, empty ones left out.
std::vector<ScreenRect> window_shape_rects(const std::vector<MainHitRegion>& rects,
                                           const PetWindowGeometry& pet);

/// Forgets the applied shape, so that the next apply applies whatever it gets.
void reset_window_region_signature(MainPassthroughDriver& driver);

/// Cuts the pet window to the rects (shaped) or gives it its whole area;
/// nothing when the signature did not change. A failure writes
/// "[hit-shape] apply failed: <error>", once until a shape is applied again,
/// and forgets the signature, so the same rects are tried again at the next apply.
void apply_main_window_region(MainPassthroughDriver& driver, const std::vector<MainHitRegion>& rects,
                              bool shaped);

/// Recomputes and applies the pet window's shape and click-through from the
/// record, on the main thread (a caller on another thread waits for it).
/// `cursor`: the cursor when the caller knows it (the input hook); otherwise
/// it is asked for.
void apply_main_passthrough(MainPassthroughDriver& driver, MainPassthroughState& state,
                            std::optional<std::pair<double, double>> cursor = std::nullopt);

/// The command `set_main_hit_region`. Without a driver (no pet window) the
/// regions are only stored.
Status set_main_hit_region(MainPassthroughDriver* driver, MainPassthroughState& state,
                           const SetMainHitRegionPayload& payload);

/// The command `set_main_force_cursor_ignore`.
Status set_main_force_cursor_ignore(MainPassthroughDriver* driver, CursorOverride& cursors,
                                    MainPassthroughState& state, bool enabled);

/// The command `set_main_swallow_mouse`: nothing is re-applied.
Status set_main_swallow_mouse(MainPassthroughState& state, bool enabled);

/// The pet page went away (it reloads, or its render process ended): nothing
/// may keep taking the pointer for it. Clears the regions, the swallow and
/// passthrough flags (force-cursor-ignore stays, so the window's shape goes
/// empty), disables the overlay, ends the cursor override and re-applies.
/// Writes "[passthrough] main page gone: pointer released" when anything was
/// released; returns whether it was.
bool release_main_pointer(MainPassthroughDriver& driver, CursorOverride& cursors,
                          MainPassthroughState& state);

}  // namespace nolu
