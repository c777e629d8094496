#include "custom_hotkeys/shortcut_commands.h"

#include "custom_hotkeys/hotkey_requests.h"
#include "custom_hotkeys/hotkey_state.h"

namespace nolu {
namespace {

Status to_status(const std::optional<std::string>& response) {
  if (response) return fail(*response);
  return ok_status();
}

}  // namespace

Shortcuts get_app_shortcuts() { return current_shortcuts(); }

Status set_app_shortcuts(const Shortcuts& config) {
  if (Status valid = validate_shortcuts(config); !valid) return valid;
  return to_status(send_hotkey_request(config, HotkeyRequestMode::apply));
}

Status set_shortcut_capture(bool active) {
  return to_status(
      send_hotkey_request(std::nullopt, active ? HotkeyRequestMode::suspend : HotkeyRequestMode::resume));
}

}  // namespace nolu
