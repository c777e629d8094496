#include "framework/drawn_shape.h"

#include <cstdlib>
#include <string_view>

#include <QBackingStore>
#include <QChildEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPaintEvent>
#include <QPlatformSurfaceEvent>
#include <QTimer>
#include <QWidget>

#include "platform/x11/x11_window_shape.h"

namespace nolu::framework {

namespace {

std::vector<platform::ShapeRect> shape_rects(const std::vector<PhysicalRect>& rects) {
  std::vector<platform::ShapeRect> out;
  out.reserve(rects.size());
  for (const PhysicalRect& r : rects) out.push_back({r.x, r.y, r.x + r.width, r.y + r.height});
  return out;
}

// The window's software copy, when it holds pixels with their alpha.
const QImage* painted_pixels(QWidget* window) {
  QBackingStore* store = window->backingStore();
  QPaintDevice* device = store ? store->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return nullptr;
  const auto* image = static_cast<const QImage*>(device);
  const QImage::Format format = image->format();
  if (format != QImage::Format_ARGB32_Premultiplied && format != QImage::Format_ARGB32) return nullptr;
  return image;
}

}  // namespace

bool drawing_in_software() {
  const char* backend = std::getenv("QT_QUICK_BACKEND");
  const std::string_view name = backend ? backend : "";
  return name == "software" || name == "softwarecontext";
}

DrawnShape::DrawnShape(QWidget* window, xcb_connection_t* connection)
    : QObject(window), window_(window), connection_(connection) {}

void DrawnShape::set_cutting(bool cut) {
  if (cut == cutting_) return;
  cutting_ = cut;
  // Nothing is watched while the window is whole.
  cut ? watch(window_) : unwatch(window_);
  if (!cut) {
    painted_ = QRegion();
    area_ = DrawnArea{};
    if (sent_) send(std::nullopt);
    return;
  }
  read_whole_ = true;
  if (painted_pixels(window_) && window_->isVisible()) {
    follow_painting();
  } else {
    seed_if_nothing_shows();
  }
}

// The window and every widget in it: the web view draws through a child of its own.
void DrawnShape::watch(QWidget* widget) {
  widget->installEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

void DrawnShape::unwatch(QWidget* widget) {
  widget->removeEventFilter(this);
  for (QWidget* child : widget->findChildren<QWidget*>()) child->removeEventFilter(this);
}

bool DrawnShape::eventFilter(QObject* watched, QEvent* event) {
  if (!cutting_) return false;
  switch (event->type()) {
    case QEvent::Paint: {
      auto* widget = static_cast<QWidget*>(watched);
      const QPoint offset = widget == window_ ? QPoint() : widget->mapTo(window_, QPoint());
      changed(static_cast<QPaintEvent*>(event)->region().translated(offset));
      break;
    }
    case QEvent::ChildAdded:
      if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
      break;
    case QEvent::Resize:
      if (watched == window_) read_whole_ = true;
      break;
    case QEvent::Show:
      // Sent before the window is mapped.
      if (watched == window_) seed_if_nothing_shows();
      break;
    case QEvent::PlatformSurface:
      // A native window made anew holds no shape, and must get one before it is mapped.
      if (watched == window_ && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                                    QPlatformSurfaceEvent::SurfaceCreated) {
        read_whole_ = true;
        seed_if_nothing_shows();
      }
      break;
    default:
      break;
  }
  return false;
}

void DrawnShape::changed(const QRegion& painted) {
  painted_ += painted;
  if (read_pending_) return;
  read_pending_ = true;
  // Read once the toolkit has painted the whole update into the copy.
  QTimer::singleShot(0, this, [this] {
    read_pending_ = false;
    if (cutting_) follow_painting();
  });
}

void DrawnShape::follow_painting() {
  const QImage* image = painted_pixels(window_);
  if (!image) return;
  const AlphaPixels pixels{image->constBits(), static_cast<std::size_t>(image->bytesPerLine()), image->width(),
                           image->height()};
  const QSize size = window_->size();
  if (read_whole_ || area_.width != size.width() || area_.height != size.height()) {
    reset_drawn_area(area_, size.width(), size.height());
    read_drawn_pixels(area_, pixels, {0, 0, size.width(), size.height()});
    read_whole_ = false;
  } else {
    for (const QRect& r : painted_) read_drawn_pixels(area_, pixels, {r.x(), r.y(), r.width(), r.height()});
  }
  painted_ = QRegion();
  std::vector<PhysicalRect> rects = drawn_rectangles(area_);
  if (sent_ && *sent_ == rects && sent_to_ == window_->winId()) return;
  send(std::move(rects));
}

void DrawnShape::seed_if_nothing_shows() {
  // The server exposes only what the shape leaves: with nothing left the
  // toolkit would never be asked to paint, and no pixels would show what to
  // cut. One pixel is left until the first paint has been read.
  if (sent_ && !sent_->empty() && sent_to_ == window_->winId()) return;
  send(std::vector<PhysicalRect>{{0, 0, 1, 1}});
}

void DrawnShape::send(const std::optional<std::vector<PhysicalRect>>& rects) {
  const auto window = static_cast<std::uint32_t>(window_->winId());
  std::optional<std::vector<platform::ShapeRect>> shape;
  if (rects) shape = shape_rects(*rects);
  platform::send_x11_bounding_shape(connection_, window, shape);
  sent_to_ = window;
  sent_ = rects;
}

}  // namespace nolu::framework
