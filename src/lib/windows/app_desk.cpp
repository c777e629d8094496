#include "lib/windows/app_desk.h"

#include <unistd.h>

#include "custom_hotkeys/custom_hotkeys.h"
#include "lib/core/input_window_wiring.h"
#include "lib/core/managed_flags.h"
#include "lib/core/native_report.h"
#include "lib/input/pointer_passthrough_qt.h"
#include "lib/windows/webview_scale.h"

namespace nolu {

namespace {

Status missing(const std::string& label) { return fail("window " + label + " not found"); }

template <class Operation>
Status on_window(const framework::AppHandle& app, const std::string& label, Operation operation) {
  auto window = app.window(label);
  if (!window) return missing(label);
  return operation(*window);
}

template <class T, class Query>
Result<T> ask_window(const framework::AppHandle& app, const std::string& label, Query query) {
  auto window = app.window(label);
  if (!window) return Error{missing(label).error()};
  return query(*window);
}

}  // namespace

void install_desktop_source(framework::Application& app, std::shared_ptr<platform::DesktopSource> source) {
  if (!source) return;
  app.handle().manage(std::make_shared<DesktopSourceRecord>(DesktopSourceRecord{source}));
  app.set_work_area_reader([source](std::vector<framework::Monitor>& monitors) {
    const std::vector<platform::ReservedStrip> strips = source->reserved_strips();
    for (framework::Monitor& monitor : monitors)
      monitor.work_area = platform::work_area(monitor.rect, strips);
  });
}

AppDesk::AppDesk(framework::AppHandle app) : app_(std::move(app)) {}

std::shared_ptr<platform::DesktopSource> AppDesk::source() const {
  auto record = app_.state<DesktopSourceRecord>();
  return record ? record->source : nullptr;
}

std::vector<framework::Monitor> AppDesk::monitors() { return app_.monitors(); }
bool AppDesk::has_window(const std::string& label) { return app_.window(label).has_value(); }
std::vector<std::string> AppDesk::window_labels() { return app_.window_labels(); }

Status AppDesk::create_window(const framework::WindowConfig& config) {
  auto created = app_.create_window(config);
  if (!created) return fail(created.error());
  return ok_status();
}

Status AppDesk::init_webview_scale(const std::string& label) {
  return on_window(app_, label, [](const framework::WindowHandle& w) { return nolu::init_webview_scale(w); });
}

Result<framework::PhysicalRect> AppDesk::outer_rect(const std::string& label) {
  return ask_window<framework::PhysicalRect>(
      app_, label, [](const framework::WindowHandle& w) -> Result<framework::PhysicalRect> {
        auto position = w.outer_position();
        if (!position) return Error{position.error()};
        auto size = w.outer_size();
        if (!size) return Error{size.error()};
        return framework::PhysicalRect{position.value().x, position.value().y, size.value().width,
                                       size.value().height};
      });
}

Result<framework::PhysicalSize> AppDesk::inner_size(const std::string& label) {
  return ask_window<framework::PhysicalSize>(app_, label,
                                             [](const framework::WindowHandle& w) { return w.inner_size(); });
}

Result<std::uint64_t> AppDesk::native_id(const std::string& label) {
  return ask_window<std::uint64_t>(app_, label,
                                   [](const framework::WindowHandle& w) -> Result<std::uint64_t> {
                                     auto id = w.native_window_id();
                                     if (!id) return Error{id.error()};
                                     return static_cast<std::uint64_t>(id.value());
                                   });
}

Result<bool> AppDesk::is_visible(const std::string& label) {
  return ask_window<bool>(app_, label, [](const framework::WindowHandle& w) { return w.is_visible(); });
}

Result<bool> AppDesk::is_minimized(const std::string& label) {
  return ask_window<bool>(app_, label, [](const framework::WindowHandle& w) { return w.is_minimized(); });
}

Status AppDesk::set_position(const std::string& label, framework::PhysicalPoint position) {
  return on_window(app_, label,
                   [position](const framework::WindowHandle& w) { return w.set_position(position); });
}
Status AppDesk::set_size(const std::string& label, framework::PhysicalSize size) {
  return on_window(app_, label, [size](const framework::WindowHandle& w) { return w.set_size(size); });
}
Status AppDesk::set_min_size(const std::string& label, framework::PhysicalSize size) {
  return on_window(app_, label, [size](const framework::WindowHandle& w) { return w.set_min_size(size); });
}
Status AppDesk::set_content_frame(const std::string& label, std::optional<framework::PhysicalRect> frame) {
  return on_window(app_, label,
                   [frame](const framework::WindowHandle& w) { return w.set_content_frame(frame); });
}
Status AppDesk::set_page_folded(const std::string& label, bool folded) {
  return on_window(app_, label,
                   [folded](const framework::WindowHandle& w) { return w.set_page_folded(folded); });
}
Status AppDesk::set_always_on_top(const std::string& label, bool on) {
  return on_window(app_, label, [on](const framework::WindowHandle& w) { return w.set_always_on_top(on); });
}
Status AppDesk::set_shadow(const std::string& label, bool on) {
  return on_window(app_, label, [on](const framework::WindowHandle& w) { return w.set_shadow(on); });
}
Status AppDesk::set_focusable(const std::string& label, bool on) {
  return on_window(app_, label, [on](const framework::WindowHandle& w) { return w.set_focusable(on); });
}
Status AppDesk::set_skip_taskbar(const std::string& label, bool on) {
  return on_window(app_, label, [on](const framework::WindowHandle& w) { return w.set_skip_taskbar(on); });
}
Status AppDesk::set_resizable(const std::string& label, bool on) {
  return on_window(app_, label, [on](const framework::WindowHandle& w) { return w.set_resizable(on); });
}
Status AppDesk::set_ignore_cursor_events(const std::string& label, bool on) {
  return on_window(app_, label,
                   [on](const framework::WindowHandle& w) { return w.set_ignore_cursor_events(on); });
}
Status AppDesk::show(const std::string& label) {
  return on_window(app_, label, [](const framework::WindowHandle& w) { return w.show(); });
}
Status AppDesk::hide(const std::string& label) {
  return on_window(app_, label, [](const framework::WindowHandle& w) { return w.hide(); });
}
Status AppDesk::set_focus(const std::string& label) {
  return on_window(app_, label, [](const framework::WindowHandle& w) { return w.set_focus(); });
}
Status AppDesk::set_focus_for_user(const std::string& label) {
  return on_window(app_, label, [](const framework::WindowHandle& w) { return w.set_focus_for_user(); });
}
Status AppDesk::unminimize(const std::string& label) {
  return on_window(app_, label, [](const framework::WindowHandle& w) { return w.unminimize(); });
}
Status AppDesk::raise(const std::string& label) {
  return on_window(app_, label, [](const framework::WindowHandle& w) { return w.raise(); });
}
Status AppDesk::repaint(const std::string& label) {
  return on_window(app_, label, [](const framework::WindowHandle& w) { return w.repaint(); });
}

Status AppDesk::emit_event(const std::string& event, const nlohmann::ordered_json& payload) {
  return app_.emit_event(event, payload);
}

platform::ForegroundFacts AppDesk::foreground() {
  auto desktop = source();
  return desktop ? desktop->foreground() : platform::ForegroundFacts{};
}

// X11 taskbars do not hide themselves: there is never an edge to keep free.
AutoHideTaskbars AppDesk::auto_hide_taskbars() { return {}; }

std::uint64_t AppDesk::active_window() {
  auto desktop = source();
  return desktop ? desktop->active_window() : 0;
}

platform::WindowPresence AppDesk::window_presence(std::uint64_t window) {
  auto desktop = source();
  return desktop ? desktop->window_presence(window) : platform::WindowPresence{};
}

bool AppDesk::request_activation(std::uint64_t window) {
  auto desktop = source();
  return desktop && desktop->request_activation(window);
}

std::uint32_t AppDesk::own_pid() { return static_cast<std::uint32_t>(::getpid()); }

bool AppDesk::maintenance_active() {
  auto state = app_.state<MaintenanceActiveState>();
  return state && state->active.load();
}

bool AppDesk::force_update_locked() {
  auto lock = app_.state<ForceUpdateLock>();
  return lock && lock->locked.load();
}

void AppDesk::apply_main_passthrough() { nolu::apply_main_passthrough(app_); }
void AppDesk::suspend_native_input_overlay(bool suspend) {
  nolu::suspend_native_input_overlay(app_, suspend);
}
void AppDesk::resume_hotkeys() { nolu::resume_hotkeys(app_); }

void AppDesk::run_async(std::function<void()> task) { (void)app_.spawn(std::move(task)); }

void AppDesk::report_problem(const std::string& line) { report_native_problem(line); }

void AppDesk::write_log(LogLevel level, const std::string& target, const std::string& message) {
  app_log(level, target, message);
}

}  // namespace nolu
