#include "lib/windows/desktop_change_watch_qt.h"

#include <atomic>
#include <string>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QSocketNotifier>

#include "lib/core/native_report.h"
#include "lib/windows/window_labels.h"

namespace nolu {

platform::DesktopChangeNotice desktop_change_notice(const framework::AppHandle& app) {
  auto queued = std::make_shared<std::atomic<bool>>(false);
  return [app, queued] {
    if (queued->exchange(true)) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [app, queued] {
          queued->store(false);
          // The pet page may not be there (yet, or any more): its start asks anyway.
          (void)app.emit_to(std::string(kMainWindow), kDesktopChangedEvent, nlohmann::json::object());
        },
        Qt::QueuedConnection);
  };
}

namespace {

void watch_screen(QScreen* screen, const platform::DesktopChangeNotice& notice) {
  QObject::connect(screen, &QScreen::geometryChanged, screen, notice);
  QObject::connect(screen, &QScreen::availableGeometryChanged, screen, notice);
  QObject::connect(screen, &QScreen::logicalDotsPerInchChanged, screen, notice);
  QObject::connect(screen, &QScreen::physicalDotsPerInchChanged, screen, notice);
}

}  // namespace

void watch_desktop_changes(std::shared_ptr<platform::DesktopSource> source, platform::DesktopChangeNotice notice) {
  auto* app = qGuiApp;
  for (QScreen* screen : QGuiApplication::screens()) watch_screen(screen, notice);
  QObject::connect(app, &QGuiApplication::screenAdded, app, [notice](QScreen* screen) {
    watch_screen(screen, notice);
    notice();
  });
  QObject::connect(app, &QGuiApplication::screenRemoved, app, [notice](QScreen*) { notice(); });
  QObject::connect(app, &QGuiApplication::primaryScreenChanged, app, [notice](QScreen*) { notice(); });

  const int descriptor = source ? source->notice_descriptor() : -1;
  if (descriptor < 0) return;  // a source that cannot tell tells on every read
  auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, app);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, source, notice] {
    (void)source->take_changes();  // tells `notice` of what it heard
    if (source->notice_descriptor() < 0) {
      // A dead descriptor stays readable: stop listening, and let the page ask on every refresh.
      notifier->setEnabled(false);
      report_native_problem("[desktop] changes no longer heard: the connection to the display failed");
      notice();
    }
  });
}

}  // namespace nolu
