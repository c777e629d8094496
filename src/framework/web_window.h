#pragma once

#include <memory>
#include <string>

#include <QIcon>
#include <QObject>

#include "framework/app_context.h"
#include "framework/monitor_model.h"

class QTimer;
class QWebChannel;
class QWebEngineView;

namespace nolu::framework {

struct AppCore;
class Bridge;
class DrawnShape;
class HiddenPageRest;
class WebPage;

/// One window: a top-level QWebEngineView on the program's profile, its page,
/// channel and bridge. Main thread only; owned by AppCore::windows.
/// The default window icon as a Qt icon; empty when the image is malformed.
QIcon icon_from_rgba(const RgbaImage& image);

class WebWindow : public QObject {
  Q_OBJECT
 public:
  WebWindow(std::shared_ptr<AppCore> core, WindowConfig config);
  ~WebWindow() override;

  const std::string& label() const { return config_.label; }
  QWebEngineView* view() const { return view_; }
  WebPage* page() const { return page_; }
  Bridge* bridge() const { return bridge_; }
  const WindowConfig& config() const { return config_; }

  /// Asks the program's window-event handler; closes unless it prevents it.
  void request_close();
  /// Closes without asking: the window is gone after this call.
  void destroy_now();

  double scale_factor() const;
  /// The monitor sharing most of the window's frame; work areas cost a read of the desktop.
  std::optional<Monitor> current_monitor(bool with_work_area = false) const;
  PhysicalRect inner_rect() const;
  PhysicalRect outer_rect() const;

  void set_always_on_top(bool on);
  void set_decorations(bool on);
  void set_focusable(bool on);
  void set_skip_taskbar(bool on);
  void set_visible_on_all_workspaces(bool on);
  void set_ignore_cursor_events(bool on);
  void set_resizable(bool on);
  void set_minimizable(bool on);
  void set_maximizable(bool on);
  void set_shadow(bool on) { config_.shadow = on; }
  void resize_inner(PhysicalSize size);
  /// Only `frame` (physical pixels) of the page is drawn; none: all of it.
  void set_content_frame(std::optional<PhysicalRect> frame);
  /// Folded, the page's drawing widget is one pixel in the window's corner: the page has a viewport
  /// of 1 x 1 and nothing window-sized is kept for its frames. The window keeps its place and size.
  void set_page_folded(bool folded);
  /// A minimum inner size in physical pixels, in place of the configured logical one.
  void set_min_inner_size(PhysicalSize size);
  void show();
  /// Whole under a compositor; a transparent window without one is cut to what it draws.
  void follow_compositor(bool present);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void apply_flags();
  void apply_size_constraints();
  void apply_x11_state();
  void watch_first_frame();
  void apply_content_frame();
  void fold_page(bool folded);
  void fold_until_shown();
  void unfold_when_shown();
  void apply_page_fold();
  // Gives back the window-sized drawing buffer of a window that draws nothing for now.
  void release_backing_store();
  void release_backing_store_once_drawn();
  void redraw_released_window();

  std::weak_ptr<AppCore> core_;
  WindowConfig config_;
  QWebEngineView* view_ = nullptr;
  WebPage* page_ = nullptr;
  QWebChannel* channel_ = nullptr;
  Bridge* bridge_ = nullptr;
  std::optional<PhysicalRect> content_frame_;
  bool page_folded_ = false;
  bool backing_store_released_ = false;
  bool folded_until_shown_ = false;
  QTimer* release_timer_ = nullptr;      // folded windows: the buffer given back after the last paint
  DrawnShape* drawn_shape_ = nullptr;    // transparent windows, while the compositor is followed
  HiddenPageRest* page_rest_ = nullptr;  // windows that let their page go while hidden
  double last_scale_ = 1.0;
  std::optional<PhysicalSize> min_physical_;
  bool closing_ = false;
};

}  // namespace nolu::framework
