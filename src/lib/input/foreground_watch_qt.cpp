#include "lib/input/foreground_watch_qt.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "lib/core/native_report.h"
#include "lib/input/foreground_tracking.h"

namespace nolu {

void watch_foreground_window(std::shared_ptr<platform::ActiveWindowSource> source,
                             std::shared_ptr<WindowSnapshotCell> cell) {
  publish_active_window(*source, *cell);
  auto* notifier =
      new QSocketNotifier(source->notice_descriptor(), QSocketNotifier::Read, QCoreApplication::instance());
  auto answer = [notifier, source, cell] {
    if (Status watched = on_active_window_notices(*source, *cell); !watched) {
      // A dead descriptor stays readable: stop listening to it.
      notifier->setEnabled(false);
      report_native_problem("[input] foreground window no longer watched: " + watched.error());
    }
  };
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, answer);
  // Announcements read in along with earlier replies wait in the source; the descriptor will not tell of
  // them.
  answer();
}

}  // namespace nolu
