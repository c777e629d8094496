#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "diagnostics/boot_record.h"
#include "framework/worker_pool.h"
#include "lib/autostart/elevated_autostart.h"
#include "lib/core/app_log.h"

// What a program gives its commands. Every program gives the records and the
// worker pool; the other services come in areas, and a program implements the
// interface of each area it serves. A command whose row needs an area the
// program does not serve is not found there.
namespace nolu {

/// A rectangle in physical pixels; right and bottom are exclusive.
struct PixelRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

/// A monitor's whole rectangle and its work area (without taskbars and docks).
struct MonitorAreas {
  PixelRect monitor;
  PixelRect work;
};

class Desk;

/// What every program serves: the worker pool and the managed records (the
/// "application handle"). The programs implement it on the framework; tests
/// use fakes.
class CommandContext {
 public:
  virtual ~CommandContext() = default;

  /// Runs a task of an asynchronous command on the worker pool.
  virtual void run_async(std::function<void()> task) = 0;
  /// Runs the task of an asynchronous call of `caller` on the workers the
  /// command's row names; the reason when they refuse it. A program that
  /// keeps no such workers runs it as run_async does.
  virtual Status run_call_task(const CallingDocument& caller, framework::Workers workers,
                               std::function<void()> task) {
    (void)caller;
    (void)workers;
    run_async(std::move(task));
    return ok_status();
  }
  /// A managed record registered by type, or null while it is not registered.
  virtual std::shared_ptr<void> find_state(std::type_index type) const = 0;
};

/// The areas of services beyond the records, one bit each; a row's set of
/// areas is the bits of those its arguments need.
enum class CommandArea : std::uint8_t {
  program = 1 << 0,
  window = 1 << 1,
  autostart = 1 << 2,
  diagnostics = 1 << 3,
};
using CommandAreas = std::uint8_t;

constexpr CommandAreas area_bit(CommandArea area) { return static_cast<CommandAreas>(area); }

/// The program itself: its identifier, arguments, environment, log and end.
class ProgramContext {
 public:
  static constexpr CommandArea kArea = CommandArea::program;
  virtual ~ProgramContext() = default;

  /// The application identifier of the configuration.
  virtual std::string app_identifier() const = 0;
  /// The process's command-line arguments, program path first.
  virtual std::vector<std::string> process_arguments() const = 0;
  virtual std::optional<std::string> environment_variable(const std::string& name) const = 0;
  /// Writes one record of the program log.
  virtual void write_log(LogLevel level, std::string_view target, std::string_view message) = 0;
  /// Gives the user back the system cursors and ends the event loop with `code`.
  virtual void exit_app(int code) = 0;
};

/// The windows, monitors and desktop the window commands work on.
class WindowContext {
 public:
  static constexpr CommandArea kArea = CommandArea::window;
  virtual ~WindowContext() = default;

  virtual Desk& desk() = 0;
  /// The monitor nearest to a point given in physical pixels; nullopt when no
  /// monitor or its rectangles cannot be read.
  virtual std::optional<MonitorAreas> monitor_nearest_point(std::int32_t x, std::int32_t y) const = 0;
};

/// What the elevated autostart runs and writes on this system.
class AutostartContext {
 public:
  static constexpr CommandArea kArea = CommandArea::autostart;
  virtual ~AutostartContext() = default;

  virtual AutostartServices autostart_services() const = 0;
};

/// The probes the boot diagnostics collect with.
class DiagnosticsContext {
 public:
  static constexpr CommandArea kArea = CommandArea::diagnostics;
  virtual ~DiagnosticsContext() = default;

  /// Called on a worker thread.
  virtual BootProbes boot_probes() const = 0;
};

/// Whether the program behind `context` serves every area in `areas`.
bool serves_areas(const CommandContext& context, CommandAreas areas);

template <class T>
std::shared_ptr<T> managed_state(const CommandContext& context) {
  return std::static_pointer_cast<T>(context.find_state(std::type_index(typeid(T))));
}

}  // namespace nolu
