#include "lib/input/desktop_windows_watch_qt.h"

#include <unistd.h>

#include <string>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "foreign_topmost/foreign_topmost.h"
#include "lib/core/native_report.h"
#include "lib/windows/window_labels.h"
#include "platform/x11/x11_desktop_windows_source.h"
#include "platform/x11/x11_input_overlay_window.h"

namespace nolu {

namespace {

struct Watch {
  framework::AppHandle app;
  std::shared_ptr<WindowSnapshotCell> windows;
  std::shared_ptr<platform::X11InputOverlayWindow> overlay;
  std::unique_ptr<platform::DesktopWindowsSource> source;
  QSocketNotifier* notifier = nullptr;
  bool rescan_pending = false;
  bool failed = false;
};

void rescan(const std::shared_ptr<Watch>& watch);

// Takes the announcements; any change schedules one read of the list, however many arrive meanwhile.
void take_notices(const std::shared_ptr<Watch>& watch) {
  auto changed = watch->source->take_notices();
  if (!changed) {
    // A dead descriptor stays readable: stop listening to it.
    watch->notifier->setEnabled(false);
    report_native_problem("[foreign-topmost] desktop windows no longer watched: " + changed.error());
    return;
  }
  if (!changed.value() || watch->rescan_pending) return;
  watch->rescan_pending = true;
  QTimer::singleShot(0, watch->notifier, [watch] { rescan(watch); });
}

std::uint64_t pet_window_id(const framework::AppHandle& app) {
  auto main = app.window(std::string(kMainWindow));
  if (!main) return 0;
  auto id = main->native_window_id();
  return id ? id.value() : 0;
}

void rescan_now(Watch& watch) {
  auto list = watch.source->read_windows();
  if (!list) {
    if (!watch.failed) report_native_problem("[foreign-topmost] window list unreadable: " + list.error());
    watch.failed = true;
    return;
  }
  const std::uint64_t pet = pet_window_id(watch.app);
  std::vector<ScreenRect> foreign =
      foreign_topmost_windows(list.value(), pet, static_cast<std::uint32_t>(::getpid()));
  if (watch.windows->read()->foreign_topmost != foreign)
    watch.windows->update([&](WindowSnapshot& snapshot) { snapshot.foreign_topmost = std::move(foreign); });
  if (pet == 0 || !watch.overlay->shown()) return;
  auto frame = watch.source->frame_of(pet);
  auto order = watch.source->stacking_order();
  if (frame && order) watch.overlay->keep_above(static_cast<std::uint32_t>(frame.value()), order.value());
}

void rescan(const std::shared_ptr<Watch>& watch) {
  watch->rescan_pending = false;
  rescan_now(*watch);
  // Announcements read in along with the replies wait in the source; the descriptor will not tell of them.
  take_notices(watch);
}

}  // namespace

void watch_desktop_windows(const framework::AppHandle& app, std::shared_ptr<WindowSnapshotCell> windows,
                           std::shared_ptr<platform::X11InputOverlayWindow> overlay) {
  auto source = platform::open_x11_desktop_windows_source();
  if (!source) {
    report_native_problem("[foreign-topmost] desktop windows not watched: " + source.error());
    return;
  }
  auto watch =
      std::make_shared<Watch>(Watch{app, std::move(windows), std::move(overlay), std::move(source).value()});
  watch->notifier = new QSocketNotifier(watch->source->notice_descriptor(), QSocketNotifier::Read,
                                        QCoreApplication::instance());
  QObject::connect(watch->notifier, &QSocketNotifier::activated, watch->notifier,
                   [watch] { take_notices(watch); });
  rescan(watch);
}

}  // namespace nolu
