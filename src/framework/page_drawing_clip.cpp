#include "framework/page_drawing_clip.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>

namespace nolu::framework {

namespace {

constexpr const char* kClipName = "nolu-page-drawing-clip";

// The item that clips the page's own item: made once per drawing widget, between the scene's
// content item and the page's item.
QQuickItem* clip_item(QQuickWidget* quick, QQuickItem* page) {
  if (QQuickItem* parent = page->parentItem(); parent && parent->objectName() == kClipName) return parent;
  QQuickItem* content = quick->quickWindow() ? quick->quickWindow()->contentItem() : nullptr;
  if (!content || page->parentItem() != content) return nullptr;
  auto* clip = new QQuickItem(content);
  clip->setObjectName(kClipName);
  clip->setSize(content->size());
  page->setParentItem(clip);
  return clip;
}

}  // namespace

bool clip_page_drawing(QWidget* drawing, std::optional<QRect> frame) {
  auto* quick = qobject_cast<QQuickWidget*>(drawing);
  QQuickItem* page = quick ? quick->rootObject() : nullptr;
  if (!page) return false;
  if (!frame) {
    // Nothing to undo when no frame was ever set.
    QQuickItem* clip = page->parentItem();
    if (!clip || clip->objectName() != kClipName) return true;
    clip->setClip(false);
    clip->setPosition({0, 0});
    clip->setSize(quick->size());
    page->setPosition({0, 0});
    return true;
  }
  QQuickItem* clip = clip_item(quick, page);
  if (!clip) return false;
  // The clip stands where the frame is and the page's item inside it where it stood before, so the
  // page draws at the same place in the widget and only what falls in the frame is rendered.
  clip->setPosition(frame->topLeft());
  clip->setSize(frame->size());
  page->setPosition(-QPointF(frame->topLeft()));
  clip->setClip(true);
  return true;
}

}  // namespace nolu::framework
