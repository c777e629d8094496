#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "lib/commands/payload_records.h"
#include "lib/windows/desk.h"

// The login window `login` (stretched over the pet window's monitor or a
// small centred window) and the toast window `toast` (a click-through,
// always-on-top layer over that monitor, shown once at start).
namespace nolu {

/// "show" stays "show"; anything else, absent or null is "login".
std::string login_intent(const std::optional<std::string>& intent);

/// An existing window is left as it is.
Status create_login_window(Desk& desk);
Status create_toast_window(Desk& desk);

/// Shows the login window and emits "login-modal-open" {intent}. Nothing while
/// the maintenance notice is shown; "需要先完成版本更新" under the update lock.
Status open_login_window(Desk& desk, const std::optional<std::string>& intent, std::optional<bool> compact);
Status resize_login_window_to_content(Desk& desk, const ResizeLoginWindowPayload& payload);

/// Stretches the toast layer over the pet window's monitor and shows it,
/// click-through and on top, without focus.
Status show_toast_window(Desk& desk);
/// The toast layer's page draws (a toast is up or coming) or is folded to one pixel, so that the
/// layer keeps no monitor-sized drawing while it shows nothing; the window stays as it is.
Status set_toast_overlay_drawn(Desk& desk, bool drawn);
/// Takes the toast layer out of the always-on-top band; it stays shown.
void hide_toast_overlay(Desk& desk);
/// Start-up: shows the toast layer on the worker pool; a failure is reported.
void warm_up_toast(const std::shared_ptr<Desk>& desk);

}  // namespace nolu
