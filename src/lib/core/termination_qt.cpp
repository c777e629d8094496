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

void handle_termination_signal(const framework::AppHandle& app) {
  static TerminationState state;  // main thread only
  const bool main_exists = app.window(std::string(kMainWindow)).has_value();
  if (on_termination_signal(state, main_exists) == TerminationStep::exit_now) {
    app_log(LogLevel::info, kNativeLogTarget, "[shutdown] termination signal: exiting");
    exit_companion(app, 0);
    return;
  }
  app_log(LogLevel::info, kNativeLogTarget, "[shutdown] termination signal: asking the pages to quit");
  (void)app.emit_event("tray-quit", nullptr);
  QTimer::singleShot(kTerminationGracePeriod, QCoreApplication::instance(), [app] {
    app_log(LogLevel::warn, kNativeLogTarget,
            "[shutdown] the pages did not quit within " + std::to_string(kTerminationGracePeriod.count()) +
                " ms: exiting");
    exit_companion(app, 0);
  });
}

}  // namespace nolu
