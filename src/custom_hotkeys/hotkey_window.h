#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"
#include "custom_hotkeys/hotkey_requests.h"
#include "custom_hotkeys/hotkey_state.h"
#include "custom_hotkeys/shortcuts.h"
#include "platform/key_grab_source.h"

// The hotkey thread: it owns every grab, answers the requests of the
// commands and the panel, and turns grabbed keys into "app-shortcut".
namespace nolu {

/// The hotkey thread's own state; nothing else touches it.
struct HotkeyWindowState {
  std::vector<int> registered;  // hotkey ids grabbed now, in grab order
  bool suspended = false;
  std::array<bool, kShortcutCount> held{};  // a hotkey fires again only after its key was released
};

/// What the hotkey thread needs of the program; none of it waits for the main thread.
struct HotkeyWindowServices {
  /// Writes "shortcuts.json"; an error becomes "save_failed".
  std::function<Status(const Shortcuts&)> save;
  /// Emits an event to every window; a failure is ignored.
  std::function<void(const std::string& event, const nlohmann::ordered_json& payload)> emit;
  /// Hands an F12 binding's action to the main thread, which emits it.
  std::function<void(std::string_view action)> dispatch_f12;
};

/// Grabs the bound combinations of `wanted` in action order. A combination
/// that cannot be taken is "occupied", unless `previous` binds that action
/// to the same combination (then it just stays inactive).
Status register_shortcuts(platform::KeyGrabSource& grabs, HotkeyWindowState& state, const Shortcuts& wanted,
                          const Shortcuts* previous);
void unregister_all(platform::KeyGrabSource& grabs, HotkeyWindowState& state);

/// Suspend, resume or apply, on the hotkey thread.
void handle_hotkey_request(platform::KeyGrabSource& grabs, HotkeyWindowState& state, HotkeyShared& shared,
                           const HotkeyWindowServices& services, HotkeyRequest& request);

/// A grabbed key went down or up: "app-shortcut" once per press of a hotkey,
/// F12 bindings through their own latch.
void handle_grabbed_key(HotkeyWindowState& state, HotkeyShared& shared, const HotkeyWindowServices& services,
                        const platform::GrabbedKey& key);

/// The body of the hotkey thread: grabs the current bindings, serves the
/// queue from then on and handles grabbed keys until the source stops or
/// fails. Requests answer "unavailable" before and after.
Status run_hotkey_window(platform::KeyGrabSource& grabs, HotkeyShared& shared, HotkeyRequestQueue& queue,
                         const HotkeyWindowServices& services);

}  // namespace nolu
