#include "lib/input/pointer_passthrough_qt.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <optional>
#include <utility>
#include <string>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QTimer>
#include <QWindow>

#include "lib/core/app_log.h"
#include "lib/core/input_window_wiring.h"
#include "lib/core/managed_flags.h"
#include "lib/core/native_report.h"
#include "lib/input/cursor_override.h"
#include "lib/input/desktop_windows_watch_qt.h"
#include "lib/input/main_passthrough.h"
#include "lib/input/passthrough_state.h"
#include "lib/windows/window_labels.h"
#include "native_input_overlay/native_input_overlay.h"
#include "platform/x11/x11_input_overlay_window.h"
#include "platform/x11/x11_window_shape.h"

#include <X11/Xlib.h>
#include <xcb/xcb.h>
// Xlib names its return code type with a macro that hides ours.
#undef Status

namespace nolu {

namespace {

std::optional<framework::WindowHandle> pet_window(const framework::AppHandle& app) {
  return app.window(std::string(kMainWindow));
}

std::uint32_t pet_window_id(const framework::AppHandle& app) {
  auto main = pet_window(app);
  if (!main) return 0;
  auto id = main->native_window_id();
  return id ? static_cast<std::uint32_t>(id.value()) : 0;
}

std::vector<platform::ShapeRect> shape_rects(const std::vector<ScreenRect>& rects) {
  std::vector<platform::ShapeRect> out;
  out.reserve(rects.size());
  for (const ScreenRect& r : rects) out.push_back({r.left, r.top, r.right, r.bottom});
  return out;
}

class QtPassthroughHost : public PassthroughHost {
 public:
  QtPassthroughHost(framework::AppHandle app, std::shared_ptr<WindowSnapshotCell> windows,
                    std::shared_ptr<NativeInputOverlay> overlay, xcb_connection_t* connection)
      : app_(std::move(app)), windows_(std::move(windows)), overlay_(std::move(overlay)), connection_(connection) {}

  bool pet_exists() const override { return pet_window(app_).has_value(); }

  Result<PetWindowGeometry> pet_geometry() const override {
    auto main = pet_window(app_);
    if (!main) return fail("window main not found");
    auto at = main->inner_position();
    if (!at) return fail(at.error());
    auto size = main->inner_size();
    if (!size) return fail(size.error());
    auto scale = main->scale_factor();
    if (!scale) return fail(scale.error());
    return PetWindowGeometry{static_cast<double>(at.value().x), static_cast<double>(at.value().y),
                             static_cast<std::uint32_t>(std::max(0, size.value().width)),
                             static_cast<std::uint32_t>(std::max(0, size.value().height)), scale.value()};
  }

  Result<std::pair<double, double>> cursor_position() const override {
    const framework::PhysicalPoint at = app_.cursor_position();
    return std::pair<double, double>{static_cast<double>(at.x), static_cast<double>(at.y)};
  }

  void set_pet_ignores_pointer(bool ignore) override {
    auto main = pet_window(app_);
    if (!main) return;
    ignoring_ = ignore;
    (void)main->set_ignore_cursor_events(ignore);
    (void)main->set_focusable(false);
  }

  Status set_pet_shape(const std::optional<std::vector<ScreenRect>>& rects) override {
    auto main = pet_window(app_);
    if (!main) return fail("window main not found");
    auto id = main->native_window_id();
    if (!id) return fail(id.error());
    std::optional<std::vector<platform::ShapeRect>> shape;
    if (rects) shape = shape_rects(*rects);
    // The toolkit empties the input shape of a window that ignores the pointer; the cut must not undo that.
    if (ignoring_) shape = std::vector<platform::ShapeRect>{};
    // Only the input is cut: what the window shows is the framework's (whole under a compositor, else
    // what the page draws).
    return platform::set_x11_input_region(connection_, static_cast<std::uint32_t>(id.value()), shape);
  }

  bool force_update_locked() const override {
    auto lock = app_.state<ForceUpdateLock>();
    return lock && lock->locked.load();
  }

  void strip_pet_caption() override {
    if (auto main = pet_window(app_)) (void)main->set_decorations(false);
  }

  void restore_foreground_window() override { nolu::restore_foreground_window(app_); }

  void update_native_input_overlay(const std::vector<MainHitRegion>& regions, bool enabled) override {
    Result<OverlayPlacement> placement = fail("window main not found");
    if (auto pet = pet_geometry()) {
      const PetWindowGeometry& g = pet.value();
      placement = OverlayPlacement{static_cast<std::int32_t>(g.inner_x), static_cast<std::int32_t>(g.inner_y),
                                   g.width, g.height, g.scale};
    } else {
      placement = fail(pet.error());
    }
    nolu::update_native_input_overlay(*overlay_, placement, regions, enabled);
  }

  bool native_input_overlay_enabled() const override { return nolu::native_input_overlay_enabled(*overlay_); }

  void show_native_input_cursor(std::uint8_t kind) override { apply_overlay_cursor_kind(*overlay_, kind); }

  void publish_pet_input(bool ignoring, const std::optional<std::vector<ScreenRect>>& shape) override {
    windows_->update([&](WindowSnapshot& snapshot) {
      snapshot.pet_ignores_pointer = ignoring;
      snapshot.pet_shape = shape;
    });
  }

  void write_diagnostic(std::string_view line) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    std::fflush(stderr);
    app_log(LogLevel::info, kNativeLogTarget, line);
  }

  void run_on_main(const std::function<void()>& work) override {
    (void)app_.run_on_main_blocking([&work] {
      work();
      return true;
    });
  }

 private:
  framework::AppHandle app_;
  std::shared_ptr<WindowSnapshotCell> windows_;
  std::shared_ptr<NativeInputOverlay> overlay_;
  xcb_connection_t* connection_;
  std::atomic<bool> ignoring_{false};
};

// Re-applies the pet window's shape: a new or newly mapped native window has lost it.
void reshape_pet_soon(const framework::AppHandle& app) {
  QTimer::singleShot(0, QCoreApplication::instance(), [app] {
    auto driver = app.state<MainPassthroughDriver>();
    auto state = app.state<MainPassthroughState>();
    if (!driver || !state) return;
    reset_window_region_signature(*driver);
    apply_main_passthrough(*driver, *state);
  });
}

// The overlay's pointer events and the pet window's maps, as the toolkit reads them from the display.
class PointerEventFilter : public QAbstractNativeEventFilter {
 public:
  PointerEventFilter(framework::AppHandle app, std::shared_ptr<NativeInputOverlay> overlay,
                     std::shared_ptr<platform::X11InputOverlayWindow> window)
      : app_(std::move(app)), overlay_(std::move(overlay)), window_(std::move(window)) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      if (map->window != 0 && map->window == pet_window_id(app_)) reshape_pet_soon(app_);
      return false;
    }
    auto pointer = platform::X11InputOverlayWindow::decode(message, window_->window());
    if (!pointer) return false;
    for (const HookEmit& out : overlay_pointer_emits(*overlay_, *pointer))
      (void)app_.emit_to(std::string(kMainWindow), out.event, out.payload);
    return true;
  }

 private:
  framework::AppHandle app_;
  std::shared_ptr<NativeInputOverlay> overlay_;
  std::shared_ptr<platform::X11InputOverlayWindow> window_;
};

// A native window made anew (the toolkit re-creates it) has no shape.
class SurfaceWatch : public QObject {
 public:
  SurfaceWatch(framework::AppHandle app, QObject* parent) : QObject(parent), app_(std::move(app)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
            QPlatformSurfaceEvent::SurfaceCreated)
      reshape_pet_soon(app_);
    return QObject::eventFilter(watched, event);
  }

 private:
  framework::AppHandle app_;
};

QWindow* pet_qwindow(std::uint32_t id) {
  for (QWindow* candidate : QGuiApplication::allWindows()) {
    if (candidate->handle() != nullptr && candidate->winId() == id) return candidate;
  }
  return nullptr;
}

}  // namespace

void install_pointer_passthrough(const framework::AppHandle& app,
                                 std::shared_ptr<WindowSnapshotCell> windows) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->display() || !x11->connection()) {
    report_native_problem("[passthrough] no X11 display: pointer passthrough is off");
    return;
  }
  auto overlay_window =
      std::make_shared<platform::X11InputOverlayWindow>(x11->display(), [app] { return pet_window_id(app); });
  auto overlay = std::make_shared<NativeInputOverlay>(
      overlay_window, [windows](bool enabled, const std::vector<ScreenRect>& live) {
        windows->update([&](WindowSnapshot& snapshot) {
          snapshot.overlay_enabled = enabled;
          snapshot.overlay_rects = live;
        });
      });
  auto host = std::make_shared<QtPassthroughHost>(app, windows, overlay, x11->connection());
  app.manage(std::make_shared<MainPassthroughDriver>(host));
  app.manage(overlay);

  // Lives as long as the application: the toolkit keeps calling it.
  auto* filter = new PointerEventFilter(app, overlay, overlay_window);
  QCoreApplication::instance()->installNativeEventFilter(filter);
  QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [filter] { delete filter; });

  if (QWindow* pet = pet_qwindow(pet_window_id(app))) pet->installEventFilter(new SurfaceWatch(app, pet));
  watch_desktop_windows(app, windows, overlay, overlay_window);
}

void run_passthrough_window_work(const framework::AppHandle& app, const WindowWork& work) {
  switch (work.kind) {
    case WindowWork::Kind::apply_main_passthrough: {
      auto driver = app.state<MainPassthroughDriver>();
      auto state = app.state<MainPassthroughState>();
      if (driver && state) apply_main_passthrough(*driver, *state, std::pair{work.cursor_x, work.cursor_y});
      break;
    }
    case WindowWork::Kind::set_overlay_cursor_active:
      set_overlay_cursor_active(system_cursor_override(), work.cursor.enable, work.cursor.hold,
                                work.cursor.over_regions);
      break;
    case WindowWork::Kind::cancel_dock_menu_on_press:
      break;
  }
}

void suspend_native_input_overlay(const framework::AppHandle& app, bool suspend) {
  auto overlay = app.state<NativeInputOverlay>();
  if (!overlay) return;
  // The overlay's window lives on the toolkit's connection: only the main thread touches it.
  (void)app.run_on_main_blocking([overlay, suspend] {
    suspend_native_input_overlay(*overlay, suspend);
    return true;
  });
}

void release_main_pointer_after_page_death(const framework::AppHandle& app) {
  auto driver = app.state<MainPassthroughDriver>();
  auto state = app.state<MainPassthroughState>();
  if (driver && state) release_main_pointer(*driver, system_cursor_override(), *state);
}

}  // namespace nolu
