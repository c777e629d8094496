#include "lib/menus/dock_popup_qt.h"

#include "lib/core/input_window_wiring.h"
#include "lib/input/input_hook.h"
#include "lib/input/pointer_passthrough_qt.h"
#include "lib/menus/dock_popup.h"
#include "lib/menus/tray_menus.h"
#include "lib/windows/app_desk.h"
#include "lib/windows/panel_window.h"
#include "lib/windows/window_labels.h"

// After the hook's header, whose host has a member named like Qt's `emit` keyword.
#include <QGuiApplication>
#include <QWindow>

namespace nolu {

namespace {

class AppDockMenuHost : public DockMenuHost {
 public:
  explicit AppDockMenuHost(framework::AppHandle app) : app_(std::move(app)) {}

  bool main_exists() override { return main().has_value(); }

  std::optional<ScreenPoint> cursor_position() override {
    const framework::PhysicalPoint p = app_.cursor_position();
    return ScreenPoint{p.x, p.y};
  }

  void suspend_native_input_overlay(bool suspend) override {
    nolu::suspend_native_input_overlay(app_, suspend);
  }
  void clear_panel_always_on_top() override {
    AppDesk desk(app_);
    if (is_panel_window_open(desk)) nolu::clear_panel_always_on_top(desk);
  }
  void emit_debug(const std::string& text) override { (void)app_.emit_event(kDockMenuDebugEvent, text); }

  std::optional<DockSnapshotFacts> snapshot_facts() override {
    auto window = main();
    if (!window) return std::nullopt;
    auto id = window->native_window_id();
    if (!id) return std::nullopt;
    DockSnapshotFacts facts;
    facts.main = id.value();
    // The foreground as the input hook sees it, from the snapshot the main thread keeps.
    if (auto cell = app_.state<WindowSnapshotCell>()) {
      auto windows = cell->read();
      facts.foreground = windows->foreground_window;
      facts.foreground_class = windows->foreground_class;
    }
    if (QWindow* focus = QGuiApplication::focusWindow()) {
      facts.active = static_cast<std::uint64_t>(focus->winId());
      if (facts.active == facts.foreground) facts.active_class = facts.foreground_class;
    }
    return facts;
  }

  Result<DockAnchorWindow> anchor_window() override {
    auto window = main();
    if (!window) return fail(kMainWindowNotFound);
    auto id = window->native_window_id();
    if (!id) return fail(id.error());
    auto scale = window->scale_factor();
    if (!scale) return fail(scale.error());
    auto origin = window->inner_position();
    if (!origin) return fail(origin.error());
    return DockAnchorWindow{id.value(), origin.value().x, origin.value().y, scale.value()};
  }

  Result<std::optional<std::size_t>> show_menu(
      const framework::MenuSpec& menu,
      const std::function<Result<ScreenPoint>(std::size_t)>& place) override {
    return app_.popup_menu(menu, [&place](std::size_t count) -> Result<framework::PhysicalPoint> {
      auto point = place(count);
      if (!point) return fail(point.error());
      return framework::PhysicalPoint{point.value().x, point.value().y};
    });
  }

  void dispatch(const std::string& id) override { on_dock_menu_command(app_, id); }

  std::optional<OpenDockMenu> open_menu() override {
    auto open = app_.open_popup_menu();
    if (!open) return std::nullopt;
    OpenDockMenu menu;
    menu.native_id = open->native_id;
    for (const framework::PhysicalRect& r : open->areas) menu.areas.push_back({r.x, r.y, r.width, r.height});
    return menu;
  }

  bool cancel_open_menu() override { return app_.cancel_popup_menu(); }
  bool send_escape_to_open_menu() override { return app_.send_escape_to_popup_menu(); }

  Status run_popup_on_main(const std::function<Status()>& popup) override {
    auto done = app_.run_on_main_blocking(popup);
    if (!done) return fail(done.error());
    return done.value();
  }

 private:
  std::optional<framework::WindowHandle> main() const { return app_.window(std::string(kMainWindow)); }

  framework::AppHandle app_;
};

}  // namespace

void register_dock_menu_host(const framework::AppHandle& app) {
  app.manage(std::static_pointer_cast<DockMenuHost>(std::make_shared<AppDockMenuHost>(app)));
}

void cancel_dock_menu_from_hook(const framework::AppHandle& app, bool force) {
  auto host = app.state<DockMenuHost>();
  auto passthrough = app.state<MainPassthroughState>();
  if (host && passthrough) cancel_dock_menu_on_press(*host, *passthrough, force);
}

}  // namespace nolu
