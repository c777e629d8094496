#include "lib/menus/tray_menus.h"

#include <mutex>

#include <QCoreApplication>
#include <QSystemTrayIcon>
#include <QTimer>

#include "lib/commands/app_command_context.h"
#include "lib/core/app_log.h"
#include "lib/core/managed_flags.h"
#include "lib/core/native_report.h"
#include "lib/core/shared_records.h"
#include "lib/menus/dock_popup_qt.h"
#include "lib/menus/menu_choices.h"
#include "lib/menus/menu_model.h"
#include "lib/menus/native_menu_sync.h"
#include "lib/update/deferred_update.h"
#include "lib/update/deferred_update_qt.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

bool update_forced(const framework::AppHandle& app) {
  auto lock = app.state<ForceUpdateLock>();
  return lock && lock->locked.load();
}

bool main_exists(const framework::AppHandle& app) { return app.window(std::string(kMainWindow)).has_value(); }

void carry_out(const framework::AppHandle& app, const MenuEffect& effect) {
  switch (effect.kind) {
    case MenuEffect::Kind::nothing:
      break;
    case MenuEffect::Kind::emit_event:
      (void)app.emit_event(effect.event, effect.payload);
      break;
    case MenuEffect::Kind::exit_app:
      exit_companion(app, 0);
      break;
  }
}

/// The texts for the first menus: the stored ones, else the defaults.
NativeMenuLabels startup_labels(const framework::AppHandle& app) {
  auto state = app.state<NativeMenuState>();
  if (!state) return default_native_menu_labels();
  std::lock_guard lock(state->labels_mutex);
  return state->labels;
}

class AppNativeMenuHost : public NativeMenuHost {
 public:
  explicit AppNativeMenuHost(framework::AppHandle app) : app_(std::move(app)) {}

  std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }
  void refresh_tray_icon() override { nolu::refresh_tray_icon(app_); }
  void schedule_deferred_update(std::uint64_t generation) override {
    auto app = app_;
    auto arm = [app, generation] {
      QTimer::singleShot(kDeferredUpdateDelay, QCoreApplication::instance(),
                         [app, generation] { show_deferred_update(app, generation); });
    };
    // A hand-over that fails (the loop has ended) is dropped without a word.
    if (app_.on_main_thread())
      arm();
    else
      (void)app_.run_on_main(arm);
  }

 private:
  framework::AppHandle app_;
};

}  // namespace

void register_native_menu_record(const framework::AppHandle& app) {
  app.manage(std::make_shared<NativeMenuState>());
  app.manage(std::static_pointer_cast<NativeMenuHost>(std::make_shared<AppNativeMenuHost>(app)));
  register_dock_menu_host(app);
}

Status install_startup_tray(const framework::AppHandle& app) {
  const NativeMenuLabels labels = startup_labels(app);
  const auto& icon = app.context().default_window_icon;
  if (!icon) return fail(kMissingAppIconError);
  framework::TrayIconSpec spec;
  spec.id = kTrayIconId;
  spec.icon = *icon;
  spec.tooltip = labels.tray_tooltip;
  spec.menu = build_tray_menu(labels, MenuValues{});
  spec.menu_on_left_click = true;
  if (Status created = app.create_tray_icon(spec); !created) return created;
  // The icon waits for a tray host to appear; the dock menu serves meanwhile.
  if (!QSystemTrayIcon::isSystemTrayAvailable())
    app_log(LogLevel::warn, kNativeLogTarget, "[tray] no system tray available");
  return ok_status();
}

void install_dock_menu(const framework::AppHandle& app) {
  auto state = std::make_shared<DockMenuState>();
  state->menu =
      std::make_shared<const framework::MenuSpec>(build_dock_menu(startup_labels(app), MenuValues{}));
  app.manage(state);
  // A dock choice reaches its handler from the popup alone, so that every
  // choice is reported once: main gets no menu-event listener of its own.
}

void refresh_tray_icon(const framework::AppHandle& app) {
  auto state = app.state<NativeMenuState>();
  if (!state) return;
  const NativeMenuSnapshot snapshot = read_native_menu_state(*state);
  const bool locked = update_forced(app);

  const framework::MenuSpec tray =
      locked ? build_reduced_tray_menu(snapshot.labels) : build_tray_menu(snapshot.labels, snapshot.values);
  if (app.has_tray_icon(kTrayIconId)) {
    (void)app.set_tray_menu(kTrayIconId, tray);
    (void)app.set_tray_tooltip(kTrayIconId, snapshot.labels.tray_tooltip);
  }

  auto dock = std::make_shared<const framework::MenuSpec>(
      locked ? build_reduced_dock_menu(snapshot.labels) : build_dock_menu(snapshot.labels, snapshot.values));
  if (auto dock_state = app.state<DockMenuState>()) {
    std::lock_guard lock(dock_state->mutex);
    dock_state->menu = std::move(dock);
  }
}

void on_tray_menu_event(const framework::AppHandle& app, const std::string& id) {
  carry_out(app, tray_menu_choice(id, update_forced(app), main_exists(app)));
}

void on_dock_menu_command(const framework::AppHandle& app, const std::string& id) {
  carry_out(app, dock_menu_choice(id, update_forced(app), main_exists(app)));
}

}  // namespace nolu
