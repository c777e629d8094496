#include "framework/compositor_follow.h"

#include <cstdio>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>

#include "framework/app_core.h"
#include "framework/drawn_shape.h"
#include "framework/web_window.h"
#include "platform/x11/x11_compositor_watch.h"

#include <X11/Xlib.h>
// Xlib names its return code type with a macro that hides ours.
#undef Status

namespace nolu::framework {

namespace {

void report(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  std::fflush(stderr);
}

class CompositorFilter : public QAbstractNativeEventFilter {
 public:
  explicit CompositorFilter(std::weak_ptr<AppCore> core) : core_(std::move(core)) {}

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    auto core = core_.lock();
    if (!core || !core->compositor || !core->compositor->handle(message)) return false;
    const bool present = core->compositor->present();
    report(present ? "[compositor] arrived: transparent windows are whole"
                   : "[compositor] gone: transparent windows are cut to what they draw");
    for (const auto& [label, window] : core->windows) window->follow_compositor(present);
    return false;
  }

 private:
  std::weak_ptr<AppCore> core_;
};

}  // namespace

void install_compositor_follow(AppCore& core) {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->display() || !x11->connection()) return;
  if (!drawing_in_software()) {
    report("[compositor] not followed: windows draw through a scene the software copy does not hold");
    return;
  }
  auto watch = platform::X11CompositorWatch::open(x11->connection(), DefaultScreen(x11->display()));
  if (!watch) {
    std::fprintf(stderr, "[compositor] not followed: %s\n", watch.error().c_str());
    std::fflush(stderr);
    return;
  }
  core.x11_connection = x11->connection();
  core.compositor = std::move(watch).value();
  // Lives as long as the application: the toolkit keeps calling it.
  auto* filter = new CompositorFilter(core.self);
  QCoreApplication::instance()->installNativeEventFilter(filter);
  QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [filter] { delete filter; });
}

}  // namespace nolu::framework
