#include "framework/web_window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QBackingStore>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>

#include "build_kind/test_hook.h"
#include "framework/app_core.h"
#include "framework/bridge.h"
#include "framework/drawn_shape.h"
#include "framework/hidden_page_rest.h"
#include "framework/page_drawing_clip.h"
#include "framework/plugins/plugin_rules.h"
#include "framework/web_page.h"
#include "framework/window_options.h"
#include "platform/x11/x11_compositor_watch.h"
#include "platform/x11/x11_window_hints.h"

namespace nolu::framework {

namespace {

Qt::WindowFlags flags_for(const WindowConfig& config) {
  Qt::WindowFlags flags = Qt::Window;
  if (config.decorations) {
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
    if (config.closable) flags |= Qt::WindowCloseButtonHint;
    if (config.minimizable) flags |= Qt::WindowMinimizeButtonHint;
    if (config.maximizable && config.resizable) flags |= Qt::WindowMaximizeButtonHint;
  } else {
    // Any title or button hint beside it brings the frame back on X11.
    flags |= Qt::FramelessWindowHint;
  }
  if (config.always_on_top) flags |= Qt::WindowStaysOnTopHint;
  if (!config.focusable) flags |= Qt::WindowDoesNotAcceptFocus;
  if (config.ignore_cursor_events) flags |= Qt::WindowTransparentForInput;
  return flags;
}

}  // namespace

QIcon icon_from_rgba(const RgbaImage& image) {
  if (image.width == 0 || image.height == 0 || image.rgba.size() < 4ull * image.width * image.height)
    return {};
  QImage qimage(image.rgba.data(), static_cast<int>(image.width), static_cast<int>(image.height),
                QImage::Format_RGBA8888);
  return QIcon(QPixmap::fromImage(qimage.copy()));
}

WebWindow::WebWindow(std::shared_ptr<AppCore> core, WindowConfig config)
    : core_(core), config_(std::move(config)) {
  view_ = new QWebEngineView();
  // Alpha must be chosen before the native window exists.
  if (config_.transparent) view_->setAttribute(Qt::WA_TranslucentBackground);
  if (!config_.focus || !config_.focusable) view_->setAttribute(Qt::WA_ShowWithoutActivating);
  view_->setWindowFlags(flags_for(config_));

  // A link leaves for the system browser as plugin:opener|open_url would: on the window's grant and URL
  // scope.
  page_ = new WebPage(
      core->profile, view_, [weak = std::weak_ptr<AppCore>(core), label = config_.label](const QUrl& url) {
        auto core = weak.lock();
        if (!core) return false;
        const auto decision =
            check_command_permission(core->context.permissions, "plugin:opener|open_url", label);
        return decision.allowed &&
               check_opener_url(url.toString(QUrl::FullyEncoded).toStdString(), decision.global_scopes).ok();
      });
  if (config_.transparent) page_->setBackgroundColor(Qt::transparent);
  auto* settings = page_->settings();
  settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
  settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, true);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  view_->setPage(page_);

  channel_ = new QWebChannel(page_);
  bridge_ = new Bridge(core, config_.label, page_, channel_);
  channel_->registerObject(QStringLiteral("nolu"), bridge_);
  page_->setWebChannel(channel_, QWebEngineScript::MainWorld);

  view_->setWindowTitle(QString::fromStdString(config_.title));
  if (core->context.default_window_icon)
    view_->setWindowIcon(icon_from_rgba(*core->context.default_window_icon));

  auto monitors = core->monitors(false);
  const Monitor* monitor = primary_monitor(monitors);
  std::optional<PhysicalPoint> position;
  if (config_.x && config_.y) {
    position = config_.placement_scale ? PhysicalPoint{to_physical(*config_.x, *config_.placement_scale),
                                                       to_physical(*config_.y, *config_.placement_scale)}
                                       : logical_point_to_physical(monitors, *config_.x, *config_.y);
    if (auto* at = monitor_from_point(monitors, *position)) monitor = at;
  }
  double scale = config_.placement_scale ? *config_.placement_scale : monitor ? monitor->scale : 1.0;
  last_scale_ = scale;
  PhysicalSize size =
      fit_to_desktop({to_physical(config_.width, scale), to_physical(config_.height, scale)}, monitors);
  if (!position && config_.center && monitor) {
    position = PhysicalPoint{monitor->rect.x + std::max(monitor->rect.width - size.width, 0) / 2,
                             monitor->rect.y + std::max(monitor->rect.height - size.height, 0) / 2};
  }
  view_->resize(size.width, size.height);
  if (position) view_->move(position->x, position->y);
  apply_size_constraints();

  view_->installEventFilter(this);
  view_->winId();  // the native window exists from here on, so its X11 state can be set before mapping
  if (QWindow* handle = view_->windowHandle()) {
    connect(handle, &QWindow::screenChanged, this, [this] {
      double scale = scale_factor();
      if (scale == last_scale_) return;
      last_scale_ = scale;
      if (auto core = core_.lock()) {
        WindowEvent event{WindowEvent::Kind::ScaleFactorChanged, label()};
        event.scale_factor = scale;
        core->deliver_window_event(event);
      }
    });
  }
  apply_x11_state();
  if (config_.transparent && core->compositor) {
    drawn_shape_ = new DrawnShape(view_, core->x11_connection);
    follow_compositor(core->compositor->present());
  }

  connect(page_, &QWebEnginePage::loadStarted, this, [this] {
    if (auto core = core_.lock()) core->deliver_window_event({WindowEvent::Kind::PageLoadStarted, label()});
  });
  connect(page_, &QWebEnginePage::renderProcessTerminated, this, [this] {
    if (auto core = core_.lock()) {
      core->listeners.forget_window(label());
      core->deliver_window_event({WindowEvent::Kind::RenderProcessEnded, label()});
    }
  });
  connect(page_, &QWebEnginePage::windowCloseRequested, this, [this] { request_close(); });
  if (config_.discard_while_hidden) page_rest_ = new HiddenPageRest(page_, kHiddenPageRestDelay, this);
  if (test_hook("NOLU_TEST_FIRST_FRAME")) watch_first_frame();

  auto url = app_url_for(config_.url);
  page_->load(QUrl(QString::fromStdString(url ? url.value() : "app://localhost/index.html")));
  // A window made hidden draws nothing until it is first shown: its page is folded, so the engine
  // keeps no frame of the window's size for it (cleared and held from the start otherwise).
  if (config_.visible)
    show();
  else
    fold_until_shown();
}

WebWindow::~WebWindow() { delete view_; }

void WebWindow::show() {
  if (page_rest_) page_rest_->window_shown();
  unfold_when_shown();
  view_->show();
  // Some window managers drop the hint on map; say it again once mapped.
  if (config_.skip_taskbar) platform::set_x11_skip_taskbar(view_->windowHandle(), true);
  // A window shown anew is put on the current workspace.
  if (config_.visible_on_all_workspaces) platform::set_x11_all_workspaces(view_->windowHandle(), true);
  // The window manager frames a window after it is mapped.
  if (config_.ignore_cursor_events) {
    QTimer::singleShot(300, view_, [view = view_] {
      if (view->isVisible() && view->windowFlags().testFlag(Qt::WindowTransparentForInput))
        platform::set_x11_frame_click_through(view->windowHandle(), true);
    });
  }
}

void WebWindow::follow_compositor(bool present) {
  if (drawn_shape_) drawn_shape_->set_cutting(!present);
}

void WebWindow::request_close() {
  auto core = core_.lock();
  if (!core || closing_) return;
  WindowEvent event = core->deliver_window_event({WindowEvent::Kind::CloseRequested, label()});
  if (!event.close_prevented) destroy_now();
}

void WebWindow::destroy_now() {
  auto core = core_.lock();
  if (closing_) return;
  closing_ = true;
  view_->hide();
  if (core) {
    core->windows.erase(label());
    core->listeners.forget_window(label());
    core->resources.end_window(label());
    core->deliver_window_event({WindowEvent::Kind::Destroyed, label()});
    if (core->windows.empty()) core->request_exit();
  }
  deleteLater();
}

double WebWindow::scale_factor() const {
  if (auto monitor = current_monitor()) return monitor->scale;
  return last_scale_;
}

std::optional<Monitor> WebWindow::current_monitor(bool with_work_area) const {
  auto core = core_.lock();
  if (!core) return std::nullopt;
  auto monitors = core->monitors(with_work_area);
  if (auto* monitor = monitor_for_rect(monitors, outer_rect())) return *monitor;
  return std::nullopt;
}

PhysicalRect WebWindow::inner_rect() const {
  QRect r = view_->geometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

PhysicalRect WebWindow::outer_rect() const {
  QRect r = view_->frameGeometry();
  return {r.x(), r.y(), r.width(), r.height()};
}

void WebWindow::apply_flags() {
  Qt::WindowFlags flags = flags_for(config_);
  if (flags == view_->windowFlags()) return;
  if (QWindow* handle = view_->windowHandle()) {
    // Changing QWidget flags would re-create (and hide) the native window; the
    // QWindow applies them in place.
    view_->overrideWindowFlags(flags);
    handle->setFlags(flags);
  } else {
    view_->setWindowFlags(flags);
  }
}

void WebWindow::set_always_on_top(bool on) {
  config_.always_on_top = on;
  apply_flags();
}

void WebWindow::set_decorations(bool on) {
  config_.decorations = on;
  apply_flags();
}

void WebWindow::set_focusable(bool on) {
  config_.focusable = on;
  view_->setAttribute(Qt::WA_ShowWithoutActivating, !on || !config_.focus);
  apply_flags();
}

void WebWindow::set_skip_taskbar(bool on) {
  config_.skip_taskbar = on;
  platform::set_x11_skip_taskbar(view_->windowHandle(), on);
}

void WebWindow::set_visible_on_all_workspaces(bool on) {
  config_.visible_on_all_workspaces = on;
  platform::set_x11_all_workspaces(view_->windowHandle(), on);
}

void WebWindow::set_ignore_cursor_events(bool on) {
  config_.ignore_cursor_events = on;
  apply_flags();
  if (view_->isVisible()) platform::set_x11_frame_click_through(view_->windowHandle(), on);
}

void WebWindow::set_resizable(bool on) {
  config_.resizable = on;
  apply_size_constraints();
  apply_flags();
}

void WebWindow::set_minimizable(bool on) {
  config_.minimizable = on;
  apply_flags();
}

void WebWindow::set_maximizable(bool on) {
  config_.maximizable = on;
  apply_flags();
}

void WebWindow::set_content_frame(std::optional<PhysicalRect> frame) {
  content_frame_ = frame;
  apply_content_frame();
}

void WebWindow::apply_content_frame() {
  // A mask on the page's drawing widget, not a smaller window: the toolkit then paints and copies
  // only that part for every new frame of the page, and showing all of it again is one paint of the
  // window as it stands, with nothing for the window manager or the display to move or resize.
  QWidget* drawing = view_->focusProxy();
  if (!drawing) return;
  if (!content_frame_) {
    clip_page_drawing(drawing, std::nullopt);
    if (!drawing->mask().isEmpty()) drawing->clearMask();
    return;
  }
  const double ratio = view_->devicePixelRatioF() > 0 ? view_->devicePixelRatioF() : 1.0;
  const int x0 = static_cast<int>(std::floor(content_frame_->x / ratio));
  const int y0 = static_cast<int>(std::floor(content_frame_->y / ratio));
  const int x1 = static_cast<int>(std::ceil((content_frame_->x + content_frame_->width) / ratio));
  const int y1 = static_cast<int>(std::ceil((content_frame_->y + content_frame_->height) / ratio));
  const QRect frame(x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0));
  // The mask cuts what is copied to the display, the clip what the toolkit renders of each frame.
  clip_page_drawing(drawing, frame);
  const QRegion shown(frame);
  if (drawing->mask() != shown) drawing->setMask(shown);
}

void WebWindow::set_page_folded(bool folded) {
  // Asked for, the fold stays as asked when the window is shown.
  folded_until_shown_ = false;
  fold_page(folded);
}

void WebWindow::fold_until_shown() {
  fold_page(true);
  folded_until_shown_ = true;
}

void WebWindow::unfold_when_shown() {
  if (!folded_until_shown_) return;
  folded_until_shown_ = false;
  fold_page(false);
}

void WebWindow::fold_page(bool folded) {
  if (page_folded_ == folded) return;
  page_folded_ = folded;
  apply_page_fold();
}

void WebWindow::apply_page_fold() {
  // The toolkit's image of the page, the engine's frame and its copy all take the drawing widget's
  // size; the window's own buffer is the display's. The maximum size holds the fold through the
  // view's layout when the window is moved or stretched.
  QWidget* drawing = view_->focusProxy();
  if (!drawing) return;
  if (page_folded_) {
    drawing->setMaximumSize(1, 1);
    drawing->setGeometry(0, 0, 1, 1);
    // The toolkit holds a hidden widget's resize until it is shown; the engine sizes its frame now.
    if (!drawing->isVisible()) {
      QResizeEvent resized(drawing->size(), QSize(-1, -1));
      QCoreApplication::sendEvent(drawing, &resized);
    }
    release_backing_store_once_drawn();
  } else {
    drawing->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    drawing->setGeometry(view_->rect());
  }
}

void WebWindow::release_backing_store() {
  // The toolkit sizes the buffer to the window again before it next draws into it. On X11 it is
  // shared with the display server, which holds a copy of the same size.
  QBackingStore* store = view_->backingStore();
  QWindow* window = view_->windowHandle();
  if (!store || !window || store->size() == QSize(1, 1)) return;
  store->resize(QSize(1, 1));
  if (!backing_store_released_) window->installEventFilter(this);
  backing_store_released_ = true;
}

void WebWindow::redraw_released_window() {
  // An exposed window is refreshed from its buffer, not drawn: with the buffer given back, it is
  // drawn whole instead (a compositor came or went, the window was shown again).
  backing_store_released_ = false;
  view_->windowHandle()->removeEventFilter(this);
  view_->update();
  if (page_folded_) release_backing_store_once_drawn();
}

void WebWindow::release_backing_store_once_drawn() {
  // Once the window has drawn the fold, nothing it draws needs a window-sized buffer. Asked again
  // by every paint, so a burst of them costs one release, after the last.
  if (!release_timer_) {
    release_timer_ = new QTimer(view_);
    release_timer_->setSingleShot(true);
    release_timer_->setInterval(200);
    connect(release_timer_, &QTimer::timeout, this, [this] {
      if (page_folded_) release_backing_store();
    });
  }
  release_timer_->start();
}

void WebWindow::resize_inner(PhysicalSize size) {
  // A page may ask for any size; no window grows past the desktop.
  if (auto core = core_.lock()) size = fit_to_desktop(size, core->monitors(false));
  if (!config_.resizable) view_->setFixedSize(size.width, size.height);
  view_->resize(size.width, size.height);
  apply_size_constraints();
}

void WebWindow::set_min_inner_size(PhysicalSize size) {
  min_physical_ = size;
  apply_size_constraints();
}

void WebWindow::apply_size_constraints() {
  if (!config_.resizable) {
    view_->setFixedSize(view_->size());
    return;
  }
  // A limit keeps to the desktop as sizes do: a minimum past it would make the
  // window larger than every monitor (one far past it, a surface the web
  // engine cannot draw). A limit not given stays open.
  std::vector<Monitor> monitors;
  if (auto core = core_.lock()) monitors = core->monitors(false);
  const double scale = last_scale_;
  auto limit = [&](const std::optional<double>& width, const std::optional<double>& height, int open) {
    const auto given = [&](const std::optional<double>& value) {
      return value ? std::max(to_physical(*value, scale), 0) : open;
    };
    const PhysicalSize fitted = fit_to_desktop({given(width), given(height)}, monitors);
    return PhysicalSize{width ? fitted.width : open, height ? fitted.height : open};
  };
  const PhysicalSize min = min_physical_ ? fit_to_desktop(*min_physical_, monitors)
                                         : limit(config_.min_width, config_.min_height, 0);
  const PhysicalSize max = limit(config_.max_width, config_.max_height, QWIDGETSIZE_MAX);
  view_->setMinimumSize(min.width, min.height);
  view_->setMaximumSize(max.width, max.height);
}

void WebWindow::apply_x11_state() {
  if (config_.skip_taskbar) platform::set_x11_skip_taskbar(view_->windowHandle(), true);
  if (config_.visible_on_all_workspaces) platform::set_x11_all_workspaces(view_->windowHandle(), true);
}

bool WebWindow::eventFilter(QObject* watched, QEvent* event) {
  if (backing_store_released_ && watched == view_->windowHandle() && event->type() == QEvent::Expose)
    redraw_released_window();
  if (watched != view_) return QObject::eventFilter(watched, event);
  auto core = core_.lock();
  switch (event->type()) {
    case QEvent::Close:
      if (closing_) return false;
      event->ignore();
      request_close();
      return true;
    case QEvent::ChildPolished:
      // A new drawing widget (the page's render process came back) is framed as its predecessor was.
      if (content_frame_) QTimer::singleShot(0, this, [this] { apply_content_frame(); });
      if (page_folded_) QTimer::singleShot(0, this, [this] { apply_page_fold(); });
      break;
    case QEvent::Show:
      // Shown some other way than show() (maximized, minimized): unfolded before it is mapped.
      if (page_rest_) page_rest_->window_shown();
      unfold_when_shown();
      break;
    case QEvent::Hide:
      // A closed dialog keeps its page, not the buffer it was drawn into nor, if it asks, the
      // images of a page of its size.
      QTimer::singleShot(0, this, [this] {
        if (view_->isVisible()) return;
        release_backing_store();
        if (config_.fold_while_hidden && !page_folded_) fold_until_shown();
        if (page_rest_) page_rest_->window_hidden();
      });
      break;
    case QEvent::UpdateRequest:
      // A paint sizes the buffer to the window again: a folded window that still draws (a late frame
      // of the fold, a page that changed) gives it back again once it has drawn.
      if (page_folded_) release_backing_store_once_drawn();
      break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      if (core) {
        WindowEvent focus{WindowEvent::Kind::Focused, label()};
        focus.focused = event->type() == QEvent::WindowActivate;
        core->deliver_window_event(focus);
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

void WebWindow::watch_first_frame() {
  // Test hook: one line with the wall-clock time of the first frame drawn after the page loaded.
  connect(page_, &QWebEnginePage::loadFinished, this, [this](bool ok) {
    if (!ok) return;
    auto* frames = new QObject(this);
    auto report = [this, frames] {
      auto now = std::chrono::system_clock::now().time_since_epoch();
      std::fprintf(
          stderr, "[test] first-frame %s %lld\n", label().c_str(),
          static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()));
      std::fflush(stderr);
      frames->deleteLater();
    };
    if (QWidget* delegate = view_->focusProxy()) {
      struct PaintWatch : QObject {
        std::function<void()> on_paint;
        bool eventFilter(QObject* o, QEvent* e) override {
          if (e->type() == QEvent::Paint || e->type() == QEvent::UpdateRequest) {
            if (on_paint) std::exchange(on_paint, nullptr)();
          }
          return QObject::eventFilter(o, e);
        }
      };
      auto* watch = new PaintWatch;
      watch->setParent(frames);
      watch->on_paint = report;
      delegate->installEventFilter(watch);
      delegate->update();
    } else {
      report();
    }
  });
}

}  // namespace nolu::framework
