#include "custom_hotkeys/hotkey_window.h"

#include "custom_hotkeys/f12_shortcut.h"

namespace nolu {

Status register_shortcuts(platform::KeyGrabSource& grabs, HotkeyWindowState& state, const Shortcuts& wanted,
                          const Shortcuts* previous) {
  bool occupied = false;
  for (std::size_t i = 0; i < kShortcutCount; ++i) {
    const Binding& binding = binding_at(wanted, i);
    if (binding.key == 0) continue;
    const int id = kFirstHotkeyId + static_cast<int>(i);
    if (grabs.grab(id, platform::KeyCombo{binding.modifiers, binding.key})) {
      state.registered.push_back(id);
    } else if (!previous || !(binding_at(*previous, i) == binding)) {
      occupied = true;
    }
  }
  if (occupied) return fail("occupied");
  return ok_status();
}

void unregister_all(platform::KeyGrabSource& grabs, HotkeyWindowState& state) {
  for (int id : state.registered) grabs.ungrab(id);
  state.registered.clear();
}

namespace {

void set_suspension(platform::KeyGrabSource& grabs, HotkeyWindowState& state, HotkeyShared& shared,
                    bool suspend) {
  if (state.suspended == suspend) return;
  unregister_all(grabs, state);
  state.suspended = suspend;
  shared.suspended.exchange(suspend);
  if (!suspend) (void)register_shortcuts(grabs, state, current_shortcuts(shared), nullptr);
}

void apply(platform::KeyGrabSource& grabs, HotkeyWindowState& state, HotkeyShared& shared,
           const HotkeyWindowServices& services, const Shortcuts& wanted, HotkeyRequest& request) {
  const Shortcuts current = current_shortcuts(shared);
  unregister_all(grabs, state);
  // The new bindings are tried even while suspended, so that a taken combination is reported.
  Status tried = register_shortcuts(grabs, state, wanted, &current);
  request.response.reset();
  if (!tried) {
    request.response = tried.error();
  } else if (Status saved = services.save(wanted); !saved) {
    request.response = "save_failed";
  }
  unregister_all(grabs, state);
  if (!request.response) {
    store_current_shortcuts(shared, wanted);
    services.emit("app-shortcuts-changed", strict_json::write(wanted));
  }
  // After a success this grabs the new bindings, after a failure the previous ones again.
  if (!state.suspended) (void)register_shortcuts(grabs, state, current_shortcuts(shared), nullptr);
}

}  // namespace

void handle_hotkey_request(platform::KeyGrabSource& grabs, HotkeyWindowState& state, HotkeyShared& shared,
                           const HotkeyWindowServices& services, HotkeyRequest& request) {
  switch (request.mode) {
    case HotkeyRequestMode::resume:
    case HotkeyRequestMode::suspend:
      set_suspension(grabs, state, shared, request.mode == HotkeyRequestMode::suspend);
      request.response.reset();
      return;
    case HotkeyRequestMode::apply:
      if (request.config) apply(grabs, state, shared, services, *request.config, request);
      return;
  }
}

void handle_grabbed_key(HotkeyWindowState& state, HotkeyShared& shared, const HotkeyWindowServices& services,
                        const platform::GrabbedKey& key) {
  if (key.key == kVkF12) {
    if (auto action = on_f12_key_event(shared, key.press, key.modifiers)) services.dispatch_f12(*action);
    return;
  }
  const int index = key.id - kFirstHotkeyId;
  if (index < 0 || index >= static_cast<int>(kShortcutCount)) return;
  bool& held = state.held[static_cast<std::size_t>(index)];
  if (!key.press) {
    held = false;
    return;
  }
  if (held) return;
  held = true;
  if (state.suspended) return;
  services.emit("app-shortcut",
                nlohmann::ordered_json(std::string(kShortcutActions[static_cast<std::size_t>(index)])));
}

Status run_hotkey_window(platform::KeyGrabSource& grabs, HotkeyShared& shared, HotkeyRequestQueue& queue,
                         const HotkeyWindowServices& services) {
  HotkeyWindowState state;
  platform::KeyGrabHandlers handlers;
  handlers.ready = [&] {
    // A combination another program holds at start is simply not active.
    (void)register_shortcuts(grabs, state, current_shortcuts(shared), nullptr);
    queue.open([&grabs] { grabs.wake(); });
  };
  handlers.key = [&](const platform::GrabbedKey& key) { handle_grabbed_key(state, shared, services, key); };
  handlers.wake = [&] {
    queue.serve_pending(
        [&](HotkeyRequest& request) { handle_hotkey_request(grabs, state, shared, services, request); });
  };
  Status ran = grabs.run(handlers);
  queue.close();
  state.registered.clear();
  return ran;
}

}  // namespace nolu
