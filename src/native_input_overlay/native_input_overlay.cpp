#include "native_input_overlay/native_input_overlay.h"

#include <string>
#include <utility>

#include "lib/input/hit_region_pixels.h"
#include "native_input_overlay/overlay_cursor_kind.h"

namespace nolu {

namespace {

void hide_window(NativeInputOverlay& o) {
  if (!o.window_created || !o.shown) return;
  o.window->hide();
  o.shown = false;
}

void show_window(NativeInputOverlay& o) {
  if (o.shown) return;
  o.window->show();
  o.shown = true;
}

// Shown exactly while live; a window not made yet stays unmade.
void show_or_hide(NativeInputOverlay& o) {
  if (!o.window_created) return;
  if (native_input_overlay_live(o)) {
    show_window(o);
  } else {
    hide_window(o);
  }
}

// The hook learns of every change of the enabled flag or the live rectangles; nothing else reaches it.
void publish(NativeInputOverlay& o) {
  std::pair<bool, std::vector<ScreenRect>> now{o.enabled, {}};
  if (native_input_overlay_live(o)) now.second = o.hit_index.rects;
  if (o.published == now) return;
  o.published = now;
  if (o.publish) o.publish(now.first, now.second);
}

std::vector<platform::ShapeRect> input_shape(const OverlayPlacement& at,
                                             const std::vector<MainHitRegion>& regions) {
  std::vector<platform::ShapeRect> shape;
  shape.reserve(regions.size());
  for (const MainHitRegion& region : regions) {
    if (auto r = region_pixels_in_window(region, at.scale, at.width, at.height))
      shape.push_back({r->left, r->top, r->right, r->bottom});
  }
  return shape;
}

const char* button_name(std::uint32_t button) {
  switch (button) {
    case 1:
      return "left";
    case 2:
      return "middle";
    case 3:
      return "right";
    case 8:
      return "back";
    case 9:
      return "forward";
    default:
      return nullptr;
  }
}

HookEmit move_emit(std::int32_t x, std::int32_t y, std::optional<std::uint64_t> member) {
  nlohmann::ordered_json payload;
  payload["x"] = x;
  payload["y"] = y;
  if (member) payload["memberId"] = *member;
  return HookEmit{EmitTarget::main, "mouse-move", std::move(payload)};
}

}  // namespace

NativeInputOverlay::NativeInputOverlay(std::shared_ptr<platform::InputOverlayWindow> w, OverlayPublisher p)
    : window(std::move(w)), publish(std::move(p)) {}

void update_native_input_overlay(NativeInputOverlay& o, const Result<OverlayPlacement>& placement,
                                 const std::vector<MainHitRegion>& regions, bool enabled) {
  std::lock_guard lock(o.mutex);
  o.enabled = enabled;
  o.active = enabled && !regions.empty();
  if (!o.active) {
    hide_window(o);
    publish(o);
    return;
  }
  if (!placement) {
    publish(o);
    return;
  }
  const OverlayPlacement& at = placement.value();
  if (!o.window_created) {
    if (!o.window->create()) {
      publish(o);
      return;
    }
    o.window_created = true;
    o.window->set_cursor(native_input_cursor_kind.load() == kPointerCursorKind
                             ? platform::OverlayCursor::hand
                             : platform::OverlayCursor::arrow);
  }
  if (o.placed != at) {
    o.window->place(at.x, at.y, at.width, at.height);
    o.placed = at;
  }
  std::vector<platform::ShapeRect> shape = input_shape(at, regions);
  if (o.shaped != shape) {
    if (!o.window->set_input_shape(shape)) {
      o.shaped.reset();
      o.active = false;
      hide_window(o);
      publish(o);
      return;
    }
    o.shaped = std::move(shape);
  }
  const ScreenRect area{
      at.x, at.y, static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{at.x} + at.width, INT32_MAX)),
      static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{at.y} + at.height, INT32_MAX))};
  o.hit_index = build_overlay_hit_index(area, at.scale, regions);
  show_or_hide(o);
  publish(o);
}

void suspend_native_input_overlay(NativeInputOverlay& o, bool suspended) {
  std::lock_guard lock(o.mutex);
  o.suspended = suspended;
  show_or_hide(o);
  publish(o);
}

void set_native_input_overlay_pet_shown(NativeInputOverlay& o, bool shown) {
  std::lock_guard lock(o.mutex);
  if (o.pet_shown == shown) return;
  o.pet_shown = shown;
  show_or_hide(o);
  publish(o);
}

bool native_input_overlay_enabled(NativeInputOverlay& o) {
  std::lock_guard lock(o.mutex);
  return o.enabled;
}

bool native_input_overlay_live(const NativeInputOverlay& o) {
  return o.enabled && o.active && !o.suspended && o.pet_shown;
}

std::optional<std::uint64_t> overlay_hit_member(NativeInputOverlay& o, std::int32_t x, std::int32_t y) {
  std::unique_lock lock(o.mutex, std::try_to_lock);
  if (!lock.owns_lock() || !native_input_overlay_live(o)) return std::nullopt;
  return overlay_index_member(o.hit_index, x, y);
}

std::vector<HookEmit> overlay_pointer_emits(NativeInputOverlay& o,
                                            const platform::OverlayPointerEvent& event) {
  using Kind = platform::OverlayPointerEvent::Kind;
  std::vector<HookEmit> out;
  const auto member = overlay_hit_member(o, event.x, event.y);
  if (event.kind == Kind::move || event.kind == Kind::leave) {
    out.push_back(move_emit(event.x, event.y, member));
    return out;
  }
  const char* button = button_name(event.button);
  if (!button) return out;
  out.push_back(move_emit(event.x, event.y, member));
  nlohmann::ordered_json payload;
  payload["button"] = button;
  payload["action"] = event.kind == Kind::press ? "press" : "release";
  if (member) payload["memberId"] = *member;
  out.push_back(HookEmit{EmitTarget::main, "mouse-button", std::move(payload)});
  return out;
}

void apply_overlay_cursor_kind(NativeInputOverlay& o, std::uint8_t kind) {
  std::lock_guard lock(o.mutex);
  if (!o.window_created) return;
  o.window->set_cursor(kind == kPointerCursorKind ? platform::OverlayCursor::hand
                                                  : platform::OverlayCursor::arrow);
}

}  // namespace nolu
