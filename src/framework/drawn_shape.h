#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QObject>
#include <QRegion>

#include "framework/drawn_area.h"

class QWidget;
struct xcb_connection_t;

namespace nolu::framework {

/// Without a compositor the X server draws a transparent window's colour and
/// ignores its alpha: every transparent pixel would show black. While
/// cutting, this keeps the window's bounding shape to the pixels it draws,
/// read from its software copy after each paint (only what was painted is
/// read again; a shape goes to the server only when it changed). While not
/// cutting it costs nothing and the window is whole. Main thread only; a
/// child of the window's widget.
class DrawnShape : public QObject {
 public:
  DrawnShape(QWidget* window, xcb_connection_t* connection);

  /// Cuts the window to what it draws (true) or gives it back whole (false).
  void set_cutting(bool cut);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void watch(QWidget* widget);
  void unwatch(QWidget* widget);
  void changed(const QRegion& painted);
  void follow_painting();
  void send(const std::optional<std::vector<PhysicalRect>>& rects);
  void seed_if_nothing_shows();

  QWidget* window_;
  xcb_connection_t* connection_;
  bool cutting_ = false;
  bool read_pending_ = false;
  bool read_whole_ = true;
  QRegion painted_;
  DrawnArea area_;
  // What the server holds for the current native window; none: not cut by us.
  std::uint32_t sent_to_ = 0;
  std::optional<std::vector<PhysicalRect>> sent_;
};

/// Whether windows draw through the software scene graph, the only drawing
/// whose pixels a window's software copy holds.
bool drawing_in_software();

}  // namespace nolu::framework
