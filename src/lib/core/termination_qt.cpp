#include "lib/core/termination_qt.h"

#include <string>

#include <QCoreApplication>
#include <QTimer>

#include "lib/commands/app_command_context.h"
#include "lib/core/app_log.h"
#include "lib/core/native_report.h"
#include "lib/core/termination_grace.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

void end_for(const framework::AppHandle& app, TerminationCause cause) {
  static TerminationState state;  // main thread only
  const bool main_exists = app.window(std::string(kMainWindow)).has_value();
  const TerminationStep step = on_termination(state, cause, main_exists);
  if (step == TerminationStep::keep_waiting) return;
  if (step == TerminationStep::exit_now) {
    app_log(LogLevel::info, kNativeLogTarget, "[shutdown] termination signal: exiting");
    exit_companion(app, 0);
    return;
  }
  if (cause == TerminationCause::signal)
    app_log(LogLevel::info, kNativeLogTarget, "[shutdown] termination signal: asking the pages to quit");
  if (cause == TerminationCause::hang_up)
    app_log(LogLevel::info, kNativeLogTarget, "[shutdown] hang-up: asking the pages to quit");
  (void)app.emit_event("tray-quit", nullptr);
  QTimer::singleShot(kTerminationGracePeriod, QCoreApplication::instance(), [app] {
    app_log(LogLevel::warn, kNativeLogTarget,
            "[shutdown] the pages did not quit within " + std::to_string(kTerminationGracePeriod.count()) +
                " ms: exiting");
    exit_companion(app, 0);
  });
}

}  // namespace

void handle_termination_signal(const framework::AppHandle& app) { end_for(app, TerminationCause::signal); }

void handle_hang_up(const framework::AppHandle& app) { end_for(app, TerminationCause::hang_up); }

void handle_display_lost(const framework::AppHandle& app) {
  app_log(LogLevel::warn, kNativeLogTarget,
          "[shutdown] the display is gone: the pages save their counts and the program ends");
  end_for(app, TerminationCause::display_lost);
}

}  // namespace nolu
