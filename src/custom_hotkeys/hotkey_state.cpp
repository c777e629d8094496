#include "custom_hotkeys/hotkey_state.h"

namespace nolu {

Shortcuts current_shortcuts(const HotkeyShared& shared) {
  std::lock_guard lock(shared.mutex);
  return shared.current.value_or(Shortcuts{});
}

void store_current_shortcuts(HotkeyShared& shared, const Shortcuts& shortcuts) {
  std::lock_guard lock(shared.mutex);
  shared.current = shortcuts;
}

HotkeyShared& process_hotkeys() {
  static HotkeyShared shared;
  return shared;
}

Shortcuts current_shortcuts() { return current_shortcuts(process_hotkeys()); }

bool hotkeys_suspended() { return process_hotkeys().suspended.load(); }

}  // namespace nolu
