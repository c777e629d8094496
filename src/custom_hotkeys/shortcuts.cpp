#include "custom_hotkeys/shortcuts.h"

namespace nolu {
namespace {

enum class KeyClass { unbound, function_key, needs_modifier, never };

KeyClass key_class(std::uint32_t key) {
  if (key == 0) return KeyClass::unbound;
  if (key >= 0x70 && key <= 0x87) return KeyClass::function_key;
  const bool navigation = key == 0x20 || (key >= 0x21 && key <= 0x28) || key == 0x2D || key == 0x2E;
  const bool digit = key >= 0x30 && key <= 0x39;
  const bool letter = key >= 0x41 && key <= 0x5A;
  const bool punctuation = (key >= 0xBA && key <= 0xC0) || (key >= 0xDB && key <= 0xDE);
  if (navigation || digit || letter || punctuation) return KeyClass::needs_modifier;
  return KeyClass::never;
}

// Shift alone leaves a typed character typed; Alt, Ctrl or Win make it a command.
constexpr std::uint32_t kCommandModifiers = kModAlt | kModControl | kModWin;
constexpr std::uint32_t kAllModifiers = kModAlt | kModControl | kModShift | kModWin;

bool class_accepts(const Binding& binding) {
  if (binding.modifiers > kAllModifiers) return false;
  switch (key_class(binding.key)) {
    case KeyClass::unbound:
      return binding.modifiers == 0;
    case KeyClass::function_key:
      return true;
    case KeyClass::needs_modifier:
      return (binding.modifiers & kCommandModifiers) != 0;
    case KeyClass::never:
      return false;
  }
  return false;
}

bool unbound(const Binding& binding) { return binding.key == 0 && binding.modifiers == 0; }

}  // namespace

const Binding& binding_at(const Shortcuts& shortcuts, std::size_t index) {
  switch (index) {
    case 0:
      return shortcuts.game_mode;
    case 1:
      return shortcuts.switch_screen;
    default:
      return shortcuts.toggle_pet;
  }
}

const strict_json::RecordSpec<Binding>& record_spec(strict_json::Tag<Binding>) {
  using namespace strict_json;
  static const RecordSpec<Binding> spec{
      "Binding",
      {required<&Binding::modifiers>("modifiers"), required<&Binding::key>("key")},
  };
  return spec;
}

const strict_json::RecordSpec<Shortcuts>& record_spec(strict_json::Tag<Shortcuts>) {
  using namespace strict_json;
  static const RecordSpec<Shortcuts> spec{
      "Shortcuts",
      {required<&Shortcuts::game_mode>(kShortcutActions[0]),
       required<&Shortcuts::switch_screen>(kShortcutActions[1]),
       required<&Shortcuts::toggle_pet>(kShortcutActions[2])},
  };
  return spec;
}

Status validate_shortcuts(const Shortcuts& s) {
  const Error invalid = fail("invalid");
  const Error duplicate = fail("duplicate");
  if (!class_accepts(s.game_mode)) return invalid;
  if (!class_accepts(s.switch_screen)) return invalid;
  if (!unbound(s.switch_screen) && s.switch_screen == s.game_mode) return duplicate;
  if (!class_accepts(s.toggle_pet)) return invalid;
  if (!unbound(s.toggle_pet) && (s.toggle_pet == s.game_mode || s.toggle_pet == s.switch_screen))
    return duplicate;
  return ok_status();
}

}  // namespace nolu
