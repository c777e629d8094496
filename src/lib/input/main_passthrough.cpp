#include "lib/input/main_passthrough.h"

#include <cmath>
#include <cstdio>

#include "lib/input/hit_region_pixels.h"

namespace nolu {

namespace {

constexpr std::string_view kTooManyInputRegions = "输入区域最多 512 块";

void append_one_decimal(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  char buffer[400];
  const int n = std::snprintf(buffer, sizeof buffer, "%.1f", value);
  if (n > 0) out.append(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

void publish_shape(MainPassthroughDriver& driver, bool ignoring,
                   const std::optional<std::vector<ScreenRect>>& shape) {
  if (driver.published_once && driver.published_ignoring == ignoring && driver.published_shape == shape)
    return;
  driver.published_once = true;
  driver.published_ignoring = ignoring;
  driver.published_shape = shape;
  driver.host->publish_pet_input(ignoring, shape);
}

bool cursor_in_hit_regions(const PetWindowGeometry& pet, const std::vector<MainHitRegion>& regions,
                           std::pair<double, double> cursor) {
  return screen_point_in_hit_regions(regions, cursor.first, cursor.second, pet.inner_x, pet.inner_y,
                                     pet.scale);
}

}  // namespace

std::string window_region_signature(const std::vector<MainHitRegion>& rects, bool shaped) {
  if (!shaped) return "full";
  if (rects.empty()) return "empty";
  std::string out;
  for (const MainHitRegion& r : rects) {
    append_one_decimal(out, r.left);
    out += ',';
    append_one_decimal(out, r.top);
    out += ',';
    append_one_decimal(out, r.width);
    out += ',';
    append_one_decimal(out, r.height);
    out += ';';
  }
  return out;
}

std::vector<ScreenRect> window_shape_rects(const std::vector<MainHitRegion>& rects,
                                           const PetWindowGeometry& pet) {
  std::vector<ScreenRect> out;
  out.reserve(rects.size());
  for (const MainHitRegion& r : rects) {
    if (auto in = region_pixels_in_window(r, pet.scale, pet.width, pet.height)) out.push_back(*in);
  }
  return out;
}

void reset_window_region_signature(MainPassthroughDriver& driver) {
  std::lock_guard lock(driver.region.mutex);
  driver.region.signature.clear();
}

void apply_main_window_region(MainPassthroughDriver& driver, const std::vector<MainHitRegion>& rects,
                              bool shaped) {
  {
    std::lock_guard lock(driver.region.mutex);
    WindowRegionMemory& memory = driver.region;
    if (!memory.signature.empty() && memory.shaped == shaped && (!shaped || memory.rects == rects)) return;
    std::string signature = window_region_signature(rects, shaped);
    memory.rects = rects;
    memory.shaped = shaped;
    if (memory.signature == signature) return;
    memory.signature = std::move(signature);
  }
  std::optional<std::vector<ScreenRect>> shape;
  Status applied = ok_status();
  if (shaped) {
    auto pet = driver.host->pet_geometry();
    if (!pet) {
      applied = fail(pet.error());
    } else {
      shape = window_shape_rects(rects, pet.value());
    }
  }
  if (applied) applied = driver.host->set_pet_shape(shape);
  if (!applied) {
    // A drag applies a shape on every frame: one line per outage, not one per frame.
    if (!driver.shape_failing) driver.host->write_diagnostic("[hit-shape] apply failed: " + applied.error());
    driver.shape_failing = true;
    // Unlike the original, a failed shape is tried again at the next apply, not only after a change.
    reset_window_region_signature(driver);
    return;
  }
  driver.shape_failing = false;
  publish_shape(driver, driver.published_ignoring, shape);
}

namespace {

void apply_on_main_thread(MainPassthroughDriver& driver, MainPassthroughState& state,
                          std::optional<std::pair<double, double>> cursor) {
  std::vector<MainHitRegion> regions;
  bool force_cursor_ignore;
  {
    std::lock_guard lock(state.mutex);
    regions = state.regions;
    force_cursor_ignore = state.force_cursor_ignore;
  }
  PassthroughHost& host = *driver.host;
  if (!host.pet_exists()) return;
  apply_main_window_region(driver, regions, force_cursor_ignore);

  bool ignore = true;
  if (!force_cursor_ignore && !regions.empty() && !host.force_update_locked()) {
    auto pet = host.pet_geometry();
    if (!pet) return;
    if (!cursor) {
      auto asked = host.cursor_position();
      if (!asked) return;
      cursor = asked.value();
    }
    ignore = !cursor_in_hit_regions(pet.value(), regions, *cursor);
  }
  const LastAppliedIgnore decision = ignore ? LastAppliedIgnore::ignoring : LastAppliedIgnore::not_ignoring;
  {
    std::lock_guard lock(state.mutex);
    if (state.last_applied_ignore == decision) return;
  }
  host.set_pet_ignores_pointer(ignore);
  publish_shape(driver, ignore, driver.published_shape);
  reset_window_region_signature(driver);
  apply_main_window_region(driver, regions, force_cursor_ignore);
  std::lock_guard lock(state.mutex);
  state.last_applied_ignore = decision;
}

}  // namespace

void apply_main_passthrough(MainPassthroughDriver& driver, MainPassthroughState& state,
                            std::optional<std::pair<double, double>> cursor) {
  // The window's shape and what the driver remembers of it have one writer, so a newer shape is never
  // overtaken by an older one.
  driver.host->run_on_main([&] { apply_on_main_thread(driver, state, cursor); });
}

Status set_main_hit_region(MainPassthroughDriver* driver, MainPassthroughState& state,
                           const SetMainHitRegionPayload& payload) {
  if (payload.regions.size() > kMaxHitRegions) return fail(std::string(kTooManyHitRegions));
  // Each input region becomes a rectangle of the overlay's window shape: as bounded as the visual ones.
  if (payload.update_native_input && payload.input_regions.size() > kMaxHitRegions)
    return fail(std::string(kTooManyInputRegions));
  {
    std::lock_guard lock(state.mutex);
    state.regions = payload.regions;
    state.window_passthrough = payload.window_passthrough;
  }
  if (!driver) return ok_status();
  apply_main_passthrough(*driver, state);
  PassthroughHost& host = *driver->host;
  if (!payload.regions.empty() && host.pet_exists() && !driver->main_caption_checked.load()) {
    host.strip_pet_caption();
    if (!driver->main_caption_checked.exchange(true)) host.restore_foreground_window();
  }
  if (payload.update_native_input && host.pet_exists()) {
    const bool enabled = payload.native_input && !payload.window_passthrough && !host.force_update_locked();
    host.update_native_input_overlay(payload.input_regions, enabled);
  }
  return ok_status();
}

Status set_main_force_cursor_ignore(MainPassthroughDriver* driver, CursorOverride& cursors,
                                    MainPassthroughState& state, bool enabled) {
  {
    std::lock_guard lock(state.mutex);
    state.force_cursor_ignore = enabled;
    if (!enabled) state.swallow_mouse = false;
    state.last_applied_ignore = LastAppliedIgnore::unknown;
  }
  if (driver) reset_window_region_signature(*driver);
  if (enabled) {
    start_overlay_mouse_hook(cursors);
    const std::string line = "[passthrough] force_cursor_ignore=true (WebView always ignores mouse)";
    if (driver) {
      driver->host->write_diagnostic(line);
    } else {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  } else {
    end_cursor_override(cursors);
  }
  if (driver) apply_main_passthrough(*driver, state);
  return ok_status();
}

Status set_main_swallow_mouse(MainPassthroughState& state, bool enabled) {
  std::lock_guard lock(state.mutex);
  state.swallow_mouse = enabled;
  return ok_status();
}

bool release_main_pointer(MainPassthroughDriver& driver, CursorOverride& cursors,
                          MainPassthroughState& state) {
  bool released = false;
  {
    std::lock_guard lock(state.mutex);
    released = !state.regions.empty() || state.swallow_mouse || state.window_passthrough;
    state.regions.clear();
    state.swallow_mouse = false;
    state.window_passthrough = false;
    state.last_applied_ignore = LastAppliedIgnore::unknown;
  }
  PassthroughHost& host = *driver.host;
  if (host.native_input_overlay_enabled()) released = true;
  if (host.pet_exists()) host.update_native_input_overlay({}, false);
  if (cursors.cursor_override_mode.load() != kCursorModeOff || cursors.system_cursors_replaced.load())
    released = true;
  end_cursor_override(cursors);
  reset_window_region_signature(driver);
  apply_main_passthrough(driver, state);
  if (released) host.write_diagnostic("[passthrough] main page gone: pointer released");
  return released;
}

}  // namespace nolu
