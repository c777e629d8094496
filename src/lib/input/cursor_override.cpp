#include "lib/input/cursor_override.h"

#include <chrono>
#include <utility>

namespace nolu {

namespace {

constexpr std::chrono::milliseconds kReapplyInterval{8};

platform::CursorLook shape_of(std::uint8_t mode) {
  return mode == kCursorModeHand ? platform::CursorLook::hand : platform::CursorLook::arrow;
}

// Restores the cursors when they are replaced; the caller holds the cursors' mutex.
void restore_if_replaced(CursorOverride& o) {
  if (!o.system_cursors_replaced.exchange(false)) return;
  if (o.cursors) o.cursors->restore();
  o.applied_cursor_mode.store(kCursorModeOff);
}

void restore_if_replaced_locked(CursorOverride& o) {
  std::lock_guard lock(o.cursors_mutex);
  restore_if_replaced(o);
}

void run_loop(CursorOverride& o) {
  for (;;) {
    std::uint8_t mode;
    {
      std::unique_lock lock(o.loop_mutex);
      o.loop_wake.wait(lock,
                       [&] { return o.loop_stopping || o.cursor_override_mode.load() != kCursorModeOff; });
      if (o.loop_stopping) return;
      mode = o.cursor_override_mode.load();
    }
    apply_system_cursor(o, mode);
    std::unique_lock lock(o.loop_mutex);
    if (o.loop_wake.wait_for(lock, kReapplyInterval, [&] { return o.loop_stopping; })) return;
  }
}

}  // namespace

CursorOverride::CursorOverride(std::shared_ptr<platform::SystemCursors> system_cursors)
    : cursors(std::move(system_cursors)) {}

CursorOverride::~CursorOverride() {
  {
    std::lock_guard lock(loop_mutex);
    loop_stopping = true;
  }
  loop_wake.notify_all();
  if (loop.joinable()) loop.join();
}

CursorOverride& system_cursor_override() {
  // Never destroyed: its loop thread runs until the process ends.
  static CursorOverride* instance = new CursorOverride(nullptr);
  return *instance;
}

void install_system_cursors(std::shared_ptr<platform::SystemCursors> cursors) {
  CursorOverride& o = system_cursor_override();
  std::lock_guard lock(o.cursors_mutex);
  if (!o.cursors) o.cursors = std::move(cursors);
}

void apply_system_cursor(CursorOverride& o, std::uint8_t mode) {
  std::lock_guard lock(o.cursors_mutex);
  if (mode == kCursorModeOff) {
    restore_if_replaced(o);
    return;
  }
  // An override switched off since the caller read its mode must not be put back.
  if (o.cursor_override_mode.load() == kCursorModeOff || !o.cursors) return;
  if (o.applied_cursor_mode.load() == mode) {
    o.cursors->reassert(shape_of(mode));
    return;
  }
  if (!o.cursors->replace(shape_of(mode))) return;
  o.system_cursors_replaced.store(true);
  o.applied_cursor_mode.store(mode);
}

void set_cursor_override_mode(CursorOverride& o, std::uint8_t mode) {
  {
    std::lock_guard lock(o.loop_mutex);
    o.cursor_override_mode.store(mode);
  }
  if (mode != kCursorModeOff) o.loop_wake.notify_all();
}

void set_overlay_cursor_active(CursorOverride& o, bool enable, bool hold, bool over_regions) {
  if (enable) {
    start_overlay_mouse_hook(o);
    start_cursor_override_loop(o);
    if (hold || over_regions) {
      const std::uint8_t kind = o.requested_cursor_kind.load();
      std::uint8_t mode = kCursorModeArrow;
      if (kind == kCursorKindPointer) mode = kCursorModeHand;
      if (kind == kCursorKindGrab || kind == kCursorKindGrabbing) mode = kind;
      set_cursor_override_mode(o, mode);
      apply_system_cursor(o, mode);
      return;
    }
  }
  // Leaving the regions forgets the kind: coming back shows the arrow until a new kind is asked for.
  o.requested_cursor_kind.store(kCursorKindNone);
  set_cursor_override_mode(o, kCursorModeOff);
  restore_if_replaced_locked(o);
}

void set_overlay_cursor(CursorOverride& o, std::string_view kind) {
  if (kind == "pointer") {
    o.requested_cursor_kind.store(kCursorKindPointer);
    start_overlay_mouse_hook(o);
    start_cursor_override_loop(o);
    set_cursor_override_mode(o, kCursorModeHand);
    apply_system_cursor(o, kCursorModeHand);
    return;
  }
  if (kind == "grab" || kind == "grabbing") {
    o.requested_cursor_kind.store(kind == "grab" ? kCursorKindGrab : kCursorKindGrabbing);
    start_overlay_mouse_hook(o);
    start_cursor_override_loop(o);
    return;
  }
  o.requested_cursor_kind.store(kCursorKindNone);
  set_cursor_override_mode(o, kCursorModeOff);
  restore_if_replaced_locked(o);
}

void end_cursor_override(CursorOverride& o) {
  set_cursor_override_mode(o, kCursorModeOff);
  apply_system_cursor(o, kCursorModeOff);
}

void reset_cursor_override(CursorOverride& o) {
  set_cursor_override_mode(o, kCursorModeOff);
  o.requested_cursor_kind.store(kCursorKindNone);
  std::lock_guard lock(o.cursors_mutex);
  o.system_cursors_replaced.store(false);
  o.applied_cursor_mode.store(kCursorModeOff);
  if (o.cursors) o.cursors->restore();
}

void start_overlay_mouse_hook(CursorOverride& o) {
  if (o.mouse_hook_started.exchange(true)) return;
  start_cursor_override_loop(o);
}

void start_cursor_override_loop(CursorOverride& o) {
  if (o.cursor_loop_started.exchange(true)) return;
  std::lock_guard lock(o.loop_mutex);
  if (o.loop_stopping) return;
  o.loop = std::thread([&o] { run_loop(o); });
}

}  // namespace nolu
