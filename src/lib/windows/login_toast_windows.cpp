#include "lib/windows/login_toast_windows.h"

#include "lib/windows/aux_windows.h"
#include "lib/windows/window_errors.h"
#include "lib/windows/window_labels.h"

namespace nolu {

namespace {

const std::string kLogin(kLoginWindow);
const std::string kToast(kToastWindow);

constexpr LogicalSize kCompactLoginSize{498, 396};
constexpr LogicalSize kCompactShowSize{500, 420};
constexpr framework::LogicalRect kStretchedLoginFallback{0, 0, 960, 720};

// The seven steps of both login forms; only the show decides the outcome.
Status place_and_show_login(Desk& desk, const framework::Monitor& monitor, LogicalPoint position,
                            LogicalSize size, const std::string& intent) {
  (void)move_window(desk, kLogin, monitor, position);
  (void)size_window(desk, kLogin, monitor, size);
  (void)desk.set_shadow(kLogin, false);
  (void)desk.set_always_on_top(kLogin, false);
  (void)desk.unminimize(kLogin);
  // The pet page relies on the rejection when the login window could not be shown.
  if (Status shown = desk.show(kLogin); !shown) return shown;
  (void)desk.set_focus(kLogin);
  (void)desk.emit_event("login-modal-open", {{"intent", intent}});
  return ok_status();
}

Status place_login_window_centered(Desk& desk, const std::string& intent) {
  const LogicalSize size = intent == "show" ? kCompactShowSize : kCompactLoginSize;
  auto centred = center_window_on_main_monitor(desk, size.width, size.height);
  if (centred)
    return place_and_show_login(desk, centred.value().monitor, centred.value().position, size, intent);
  return place_and_show_login(desk, monitor_for_window(desk, kLogin), kAuxFallbackPosition, size, intent);
}

Status place_login_window_fullscreen(Desk& desk, const std::string& intent) {
  auto area = main_monitor_logical_rect(desk);
  const framework::Monitor monitor = area ? area.value().monitor : monitor_for_window(desk, kLogin);
  const framework::LogicalRect rect = area ? area.value().rect : kStretchedLoginFallback;
  return place_and_show_login(desk, monitor, {rect.x, rect.y}, {rect.width, rect.height}, intent);
}

// Creation over the pet window's monitor, else at the fallback rectangle.
framework::WindowConfig over_main_monitor(
    Desk& desk, framework::WindowConfig (*config_for)(const framework::LogicalRect&),
    const framework::LogicalRect& fallback) {
  auto area = main_monitor_logical_rect(desk);
  framework::WindowConfig config = config_for(area ? area.value().rect : fallback);
  if (area) config.placement_scale = area.value().monitor.scale;
  return config;
}

}  // namespace

std::string login_intent(const std::optional<std::string>& intent) {
  return intent == "show" ? "show" : "login";
}

Status create_login_window(Desk& desk) {
  if (desk.has_window(kLogin)) return ok_status();
  if (Status created = desk.create_window(over_main_monitor(desk, login_window_config, kLoginFallbackRect));
      !created)
    return created;
  init_scale_or_report(desk, kLogin);
  return ok_status();
}

Status create_toast_window(Desk& desk) {
  if (desk.has_window(kToast)) return ok_status();
  if (Status created = desk.create_window(over_main_monitor(desk, toast_window_config, kToastFallbackRect));
      !created)
    return created;
  if (auto id = desk.native_id(kToast); !id) return Error{id.error()};
  init_scale_or_report(desk, kToast);
  return ok_status();
}

Status open_login_window(Desk& desk, const std::optional<std::string>& intent, std::optional<bool> compact) {
  if (desk.maintenance_active()) return ok_status();
  if (desk.force_update_locked()) return fail(kForceUpdateRequired);
  const std::string normalised = login_intent(intent);
  if (Status created = create_login_window(desk); !created) return created;
  if (!compact.value_or(false)) return place_login_window_fullscreen(desk, normalised);
  if (normalised == "login") {
    auto visible = desk.is_visible(kLogin);
    if (!visible) return Error{visible.error()};
    if (visible.value()) {
      // Already open: it keeps its size and place, and nothing is announced.
      if (Status restored = desk.unminimize(kLogin); !restored) return restored;
      return desk.set_focus(kLogin);
    }
  }
  return place_login_window_centered(desk, normalised);
}

Status resize_login_window_to_content(Desk& desk, const ResizeLoginWindowPayload& payload) {
  if (!desk.has_window(kLogin)) return ok_status();
  const LogicalSize size = login_fit_size(payload.width, payload.height);
  framework::Monitor monitor = monitor_for_window(desk, kLogin);
  if (!payload.keep_position) {
    auto centred = center_window_on_main_monitor(desk, size.width, size.height);
    if (centred) monitor = centred.value().monitor;
    (void)move_window(desk, kLogin, monitor, centred ? centred.value().position : kAuxFallbackPosition);
  }
  return size_window(desk, kLogin, monitor, size);
}

Status show_toast_window(Desk& desk) {
  if (desk.maintenance_active()) return ok_status();
  if (Status created = create_toast_window(desk); !created) return created;
  if (auto area = main_monitor_logical_rect(desk)) {
    const MonitorArea& a = area.value();
    (void)move_window(desk, kToast, a.monitor, {a.rect.x, a.rect.y});
    (void)size_window(desk, kToast, a.monitor, {a.rect.width, a.rect.height});
  }
  (void)desk.set_shadow(kToast, false);
  (void)desk.set_ignore_cursor_events(kToast, true);
  (void)desk.set_always_on_top(kToast, true);
  (void)desk.unminimize(kToast);
  return desk.show(kToast);
}

Status set_toast_overlay_drawn(Desk& desk, bool drawn) { return desk.set_page_folded(kToast, !drawn); }

void hide_toast_overlay(Desk& desk) {
  if (desk.has_window(kToast)) (void)desk.set_always_on_top(kToast, false);
}

void warm_up_toast(const std::shared_ptr<Desk>& desk) {
  desk->run_async([desk] {
    if (Status shown = show_toast_window(*desk); !shown)
      desk->report_problem("[toast] warmup show failed: " + shown.error());
  });
}

}  // namespace nolu
