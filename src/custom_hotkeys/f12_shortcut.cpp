#include "custom_hotkeys/f12_shortcut.h"

namespace nolu {

std::optional<std::string_view> match_f12_shortcut(const HotkeyShared& shared, std::uint32_t key,
                                                   std::uint32_t modifiers) {
  if (key != kVkF12 || shared.suspended.load()) return std::nullopt;
  const Shortcuts shortcuts = current_shortcuts(shared);
  for (std::size_t i = 0; i < kShortcutCount; ++i) {
    const Binding& binding = binding_at(shortcuts, i);
    if (binding.key == kVkF12 && binding.modifiers == modifiers) return kShortcutActions[i];
  }
  return std::nullopt;
}

std::optional<std::string_view> on_f12_key_event(HotkeyShared& shared, bool press, std::uint32_t modifiers) {
  if (!press) {
    shared.f12_latch.exchange(false);
    return std::nullopt;
  }
  if (shared.f12_latch.load()) return std::nullopt;
  auto action = match_f12_shortcut(shared, kVkF12, modifiers);
  if (!action) return std::nullopt;
  if (shared.f12_latch.exchange(true)) return std::nullopt;
  return action;
}

}  // namespace nolu
