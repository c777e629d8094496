#include "framework/window_handle.h"

#include <QWebEngineView>
#include <QWindow>

#include "framework/app_core.h"
#include "framework/app_handle.h"
#include "framework/web_page.h"
#include "framework/web_window.h"
#include "platform/x11/x11_window_hints.h"

namespace nolu::framework {

namespace {

template <typename T, typename F>
Result<T> on_window(const std::shared_ptr<AppCore>& core, const std::string& label, F work) {
  auto result = AppHandle(core).run_on_main_blocking([core, label, work]() -> Result<T> {
    WebWindow* window = core->find_window(label);
    if (!window) return fail("window " + label + " not found");
    return work(*window);
  });
  if (!result) return fail(result.error());
  return std::move(result).value();
}

template <typename F>
Status do_on_window(const std::shared_ptr<AppCore>& core, const std::string& label, F work) {
  return on_window<Unit>(core, label, [work](WebWindow& window) -> Status {
    work(window);
    return ok_status();
  });
}

}  // namespace

WindowHandle::WindowHandle(std::shared_ptr<AppCore> core, std::string label)
    : core_(std::move(core)), label_(std::move(label)) {}

Status WindowHandle::show() const {
  return do_on_window(core_, label_, [](WebWindow& w) { w.show(); });
}
Status WindowHandle::hide() const {
  return do_on_window(core_, label_, [](WebWindow& w) { w.view()->hide(); });
}
Status WindowHandle::close() const {
  return do_on_window(core_, label_, [](WebWindow& w) { w.request_close(); });
}
Status WindowHandle::destroy() const {
  return do_on_window(core_, label_, [](WebWindow& w) { w.destroy_now(); });
}
Status WindowHandle::set_focus() const {
  return do_on_window(core_, label_, [](WebWindow& w) {
    w.view()->raise();
    // Not through the toolkit, whose request carries the time of the last event it read, not of
    // the user's last input: the window manager may keep the keyboard where the user works.
    platform::request_x11_activation(w.view()->windowHandle(), platform::ActivationAsk::program);
  });
}
Status WindowHandle::set_focus_for_user() const {
  return do_on_window(core_, label_, [](WebWindow& w) {
    w.view()->raise();
    // Asked as a pager asks, in order with the window's other requests: the toolkit holds the
    // activation of a window just shown back until it is mapped, when it could put the window over
    // one focused after it, and the window manager's focus-stealing rules may refuse a program.
    QWindow* window = w.view()->windowHandle();
    if (window && window->isExposed()) w.view()->activateWindow();
    platform::request_x11_activation(window, platform::ActivationAsk::user);
  });
}
Status WindowHandle::minimize() const {
  return do_on_window(core_, label_, [](WebWindow& w) { w.view()->showMinimized(); });
}
Status WindowHandle::unminimize() const {
  return do_on_window(core_, label_, [](WebWindow& w) {
    if (w.view()->isMinimized()) w.view()->setWindowState(w.view()->windowState() & ~Qt::WindowMinimized);
  });
}
Status WindowHandle::maximize() const {
  return do_on_window(core_, label_, [](WebWindow& w) { w.view()->showMaximized(); });
}
Status WindowHandle::set_title(const std::string& title) const {
  return do_on_window(core_, label_,
                      [title](WebWindow& w) { w.view()->setWindowTitle(QString::fromStdString(title)); });
}
Status WindowHandle::set_position(PhysicalPoint p) const {
  return do_on_window(core_, label_, [p](WebWindow& w) { w.view()->move(p.x, p.y); });
}
Status WindowHandle::set_logical_position(double x, double y) const {
  return do_on_window(core_, label_, [x, y](WebWindow& w) {
    double scale = w.scale_factor();
    w.view()->move(to_physical(x, scale), to_physical(y, scale));
  });
}
Status WindowHandle::set_size(PhysicalSize size) const {
  return do_on_window(core_, label_, [size](WebWindow& w) { w.resize_inner(size); });
}
Status WindowHandle::set_min_size(PhysicalSize size) const {
  return do_on_window(core_, label_, [size](WebWindow& w) { w.set_min_inner_size(size); });
}
Status WindowHandle::set_logical_size(double width, double height) const {
  return do_on_window(core_, label_, [width, height](WebWindow& w) {
    double scale = w.scale_factor();
    w.resize_inner({to_physical(width, scale), to_physical(height, scale)});
  });
}
Status WindowHandle::set_always_on_top(bool on) const {
  return do_on_window(core_, label_, [on](WebWindow& w) { w.set_always_on_top(on); });
}
Status WindowHandle::set_decorations(bool on) const {
  return do_on_window(core_, label_, [on](WebWindow& w) { w.set_decorations(on); });
}
Status WindowHandle::set_shadow(bool on) const {
  return do_on_window(core_, label_, [on](WebWindow& w) { w.set_shadow(on); });
}
Status WindowHandle::set_focusable(bool on) const {
  return do_on_window(core_, label_, [on](WebWindow& w) { w.set_focusable(on); });
}
Status WindowHandle::set_skip_taskbar(bool on) const {
  return do_on_window(core_, label_, [on](WebWindow& w) { w.set_skip_taskbar(on); });
}
Status WindowHandle::set_visible_on_all_workspaces(bool on) const {
  return do_on_window(core_, label_, [on](WebWindow& w) { w.set_visible_on_all_workspaces(on); });
}
Status WindowHandle::set_resizable(bool on) const {
  return do_on_window(core_, label_, [on](WebWindow& w) { w.set_resizable(on); });
}
Status WindowHandle::set_minimizable(bool on) const {
  return do_on_window(core_, label_, [on](WebWindow& w) { w.set_minimizable(on); });
}
Status WindowHandle::set_maximizable(bool on) const {
  return do_on_window(core_, label_, [on](WebWindow& w) { w.set_maximizable(on); });
}
Status WindowHandle::set_ignore_cursor_events(bool on) const {
  return do_on_window(core_, label_, [on](WebWindow& w) { w.set_ignore_cursor_events(on); });
}
Status WindowHandle::set_webview_scale(double scale) const {
  if (!(scale >= 0.25 && scale <= 5.0)) return fail("web-view scale out of range");
  return do_on_window(core_, label_, [scale](WebWindow& w) { w.view()->setZoomFactor(scale); });
}
Status WindowHandle::reload() const {
  return do_on_window(core_, label_, [](WebWindow& w) { w.view()->reload(); });
}
Status WindowHandle::raise() const {
  return do_on_window(core_, label_, [](WebWindow& w) { w.view()->raise(); });
}
Status WindowHandle::repaint() const {
  return do_on_window(core_, label_, [](WebWindow& w) { w.view()->update(); });
}

Result<bool> WindowHandle::is_visible() const {
  return on_window<bool>(core_, label_, [](WebWindow& w) -> Result<bool> { return w.view()->isVisible(); });
}
Result<bool> WindowHandle::is_minimized() const {
  return on_window<bool>(core_, label_, [](WebWindow& w) -> Result<bool> { return w.view()->isMinimized(); });
}
Result<double> WindowHandle::scale_factor() const {
  return on_window<double>(core_, label_, [](WebWindow& w) -> Result<double> { return w.scale_factor(); });
}
Result<PhysicalPoint> WindowHandle::inner_position() const {
  return on_window<PhysicalPoint>(core_, label_, [](WebWindow& w) -> Result<PhysicalPoint> {
    auto r = w.inner_rect();
    return PhysicalPoint{r.x, r.y};
  });
}
Result<PhysicalPoint> WindowHandle::outer_position() const {
  return on_window<PhysicalPoint>(core_, label_, [](WebWindow& w) -> Result<PhysicalPoint> {
    auto r = w.outer_rect();
    return PhysicalPoint{r.x, r.y};
  });
}
Result<PhysicalSize> WindowHandle::inner_size() const {
  return on_window<PhysicalSize>(core_, label_, [](WebWindow& w) -> Result<PhysicalSize> {
    auto r = w.inner_rect();
    return PhysicalSize{r.width, r.height};
  });
}
Result<PhysicalSize> WindowHandle::outer_size() const {
  return on_window<PhysicalSize>(core_, label_, [](WebWindow& w) -> Result<PhysicalSize> {
    auto r = w.outer_rect();
    return PhysicalSize{r.width, r.height};
  });
}
Result<std::optional<Monitor>> WindowHandle::current_monitor() const {
  return on_window<std::optional<Monitor>>(
      core_, label_, [](WebWindow& w) -> Result<std::optional<Monitor>> { return w.current_monitor(true); });
}
Result<unsigned long> WindowHandle::native_window_id() const {
  return on_window<unsigned long>(core_, label_, [](WebWindow& w) -> Result<unsigned long> {
    return static_cast<unsigned long>(w.view()->winId());
  });
}
Status WindowHandle::set_content_frame(std::optional<PhysicalRect> frame) const {
  return do_on_window(core_, label_, [frame](WebWindow& w) { w.set_content_frame(frame); });
}
Status WindowHandle::set_page_folded(bool folded) const {
  return do_on_window(core_, label_, [folded](WebWindow& w) { w.set_page_folded(folded); });
}

}  // namespace nolu::framework
