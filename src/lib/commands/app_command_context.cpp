#include "lib/commands/app_command_context.h"

#include <cstdlib>
#include <limits>

#include "diagnostics/boot_probes_system.h"
#include "lib/autostart/autostart_system.h"
#include "lib/core/input_window_wiring.h"

namespace nolu {

namespace {

PixelRect pixel_rect(const framework::PhysicalRect& rect) {
  return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

// Squared distance from a point to a rectangle (0 inside).
double distance_squared(const framework::PhysicalRect& rect, double x, double y) {
  auto axis = [](double v, double low, double high) {
    return v < low ? low - v : (v > high ? v - high : 0.0);
  };
  double dx = axis(x, rect.x, rect.x + rect.width - 1.0);
  double dy = axis(y, rect.y, rect.y + rect.height - 1.0);
  return dx * dx + dy * dy;
}

}  // namespace

AppCommandContext::AppCommandContext(framework::AppHandle app) : app_(app), desk_(std::move(app)) {}

void AppCommandContext::run_async(std::function<void()> task) {
  // A pool that no longer takes tasks drops the call's responder, which answers it.
  (void)app_.spawn(std::move(task));
}

Status AppCommandContext::run_call_task(const CallingDocument& caller, framework::Workers workers,
                                        std::function<void()> task) {
  return app_.spawn_for(caller, workers, std::move(task));
}

std::shared_ptr<void> AppCommandContext::find_state(std::type_index type) const {
  return app_.find_state(type);
}

std::string AppCommandContext::app_identifier() const { return app_.context().identifier; }

std::vector<std::string> AppCommandContext::process_arguments() const { return app_.args(); }

std::optional<std::string> AppCommandContext::environment_variable(const std::string& name) const {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

void AppCommandContext::write_log(LogLevel level, std::string_view target, std::string_view message) {
  app_log(level, target, message);
}

std::optional<MonitorAreas> AppCommandContext::monitor_nearest_point(std::int32_t x, std::int32_t y) const {
  const framework::Monitor* nearest = nullptr;
  double best = std::numeric_limits<double>::infinity();
  const std::vector<framework::Monitor> monitors = app_.monitors();
  for (const framework::Monitor& monitor : monitors) {
    if (monitor.rect.width <= 0 || monitor.rect.height <= 0) continue;
    double d = distance_squared(monitor.rect, x, y);
    if (d < best) {
      best = d;
      nearest = &monitor;
    }
  }
  if (nearest == nullptr) return std::nullopt;
  return MonitorAreas{pixel_rect(nearest->rect), pixel_rect(nearest->work_area)};
}

void AppCommandContext::exit_app(int code) { exit_companion(app_, code); }

AutostartServices AppCommandContext::autostart_services() const {
  return system_autostart_services(app_identifier());
}

BootProbes AppCommandContext::boot_probes() const { return system_boot_probes(); }

Desk& AppCommandContext::desk() { return desk_; }

void exit_companion(const framework::AppHandle& app, int code) {
  reset_cursor_override();
  flush_app_log();
  app.exit(code);
}

}  // namespace nolu
