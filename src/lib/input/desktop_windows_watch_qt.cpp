#include "lib/input/desktop_windows_watch_qt.h"

#include <unistd.h>

#include <string>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "foreign_topmost/foreign_topmost.h"
#include "lib/core/native_report.h"
#include "lib/input/desktop_window_facts.h"
#include "lib/windows/window_labels.h"
#include "native_input_overlay/native_input_overlay.h"
#include "platform/x11/x11_desktop_windows_source.h"
#include "platform/x11/x11_input_overlay_window.h"

namespace nolu {

namespace {

struct Watch {
  framework::AppHandle app;
  std::shared_ptr<WindowSnapshotCell> windows;
  std::shared_ptr<NativeInputOverlay> overlay;
  std::shared_ptr<platform::X11InputOverlayWindow> overlay_window;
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

std::uint64_t window_id(const framework::AppHandle& app, std::string_view label) {
  auto window = app.window(std::string(label));
  if (!window) return 0;
  auto id = window->native_window_id();
  return id ? id.value() : 0;
}

std::vector<ScreenRect> screen_rects(const std::vector<platform::ScreenArea>& areas) {
  std::vector<ScreenRect> out;
  out.reserve(areas.size());
  for (const platform::ScreenArea& a : areas) out.push_back({a.left, a.top, a.right, a.bottom});
  return out;
}

// Where the shown overlay is not what lies under the cursor: windows stacked above it.
std::vector<ScreenRect> pointer_areas_above_overlay(Watch& watch) {
  if (!watch.overlay_window->shown()) return {};
  auto areas = watch.source->pointer_areas_above(watch.overlay_window->window());
  return areas ? screen_rects(areas.value()) : std::vector<ScreenRect>{};
}

void rescan_now(Watch& watch) {
  auto list = watch.source->read_windows();
  if (!list) {
    if (!watch.failed) report_native_problem("[foreign-topmost] window list unreadable: " + list.error());
    watch.failed = true;
    return;
  }
  const std::uint64_t pet = window_id(watch.app, kMainWindow);
  DesktopWindowFacts facts = desktop_window_facts(list.value(), pet, window_id(watch.app, kPanelWindow));
  // A window manager that moved the pet to one workspace is asked to show it on all again.
  if (facts.pet_off_all_workspaces) {
    if (auto main = watch.app.window(std::string(kMainWindow)))
      (void)main->set_visible_on_all_workspaces(true);
  }
  if (pet != 0 && watch.overlay) {
    // Iconified, hidden by "show desktop", unmapped: nothing takes the pointer where the pet is not shown.
    auto viewable = watch.source->is_viewable(pet);
    if (viewable) set_native_input_overlay_pet_shown(*watch.overlay, viewable.value());
  }
  if (pet != 0 && watch.overlay_window->shown()) {
    auto frame = watch.source->frame_of(pet);
    auto order = watch.source->stacking_order();
    if (frame && order)
      watch.overlay_window->keep_above(static_cast<std::uint32_t>(frame.value()), order.value());
  }
  std::vector<ScreenRect> foreign =
      foreign_topmost_windows(list.value(), pet, static_cast<std::uint32_t>(::getpid()));
  std::vector<ScreenRect> above = pointer_areas_above_overlay(watch);
  auto now = watch.windows->read();
  if (now->foreign_topmost == foreign && now->panel == facts.panel && now->popup_menus == facts.popup_menus &&
      now->above_overlay == above)
    return;
  watch.windows->update([&](WindowSnapshot& snapshot) {
    snapshot.foreign_topmost = std::move(foreign);
    snapshot.panel = facts.panel;
    snapshot.popup_menus = std::move(facts.popup_menus);
    snapshot.above_overlay = std::move(above);
  });
}

void rescan(const std::shared_ptr<Watch>& watch) {
  watch->rescan_pending = false;
  rescan_now(*watch);
  // Announcements read in along with the replies wait in the source; the descriptor will not tell of them.
  take_notices(watch);
}

}  // namespace

void watch_desktop_windows(const framework::AppHandle& app, std::shared_ptr<WindowSnapshotCell> windows,
                           std::shared_ptr<NativeInputOverlay> overlay,
                           std::shared_ptr<platform::X11InputOverlayWindow> overlay_window) {
  auto source = platform::open_x11_desktop_windows_source();
  if (!source) {
    report_native_problem("[foreign-topmost] desktop windows not watched: " + source.error());
    return;
  }
  auto watch = std::make_shared<Watch>(Watch{app, std::move(windows), std::move(overlay),
                                             std::move(overlay_window), std::move(source).value()});
  watch->notifier = new QSocketNotifier(watch->source->notice_descriptor(), QSocketNotifier::Read,
                                        QCoreApplication::instance());
  QObject::connect(watch->notifier, &QSocketNotifier::activated, watch->notifier,
                   [watch] { take_notices(watch); });
  rescan(watch);
}

}  // namespace nolu
