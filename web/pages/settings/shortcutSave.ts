// Saving one hotkey: read the current set, put the new binding in, send the
// whole set, all as one step of the window's hotkey chain, so that a save
// never undoes another field's save that ran just before.

import { getAppShortcuts, shortcutOperation, type Binding, type ShortcutAction, type Shortcuts } from '../../shell/appShortcuts'
import { menuCommands } from '../../shell/commands/app'

export function saveShortcutBinding(action: ShortcutAction, binding: Binding): Promise<Shortcuts> {
  return shortcutOperation(async () => {
    const config: Shortcuts = { ...(await getAppShortcuts()), [action]: { ...binding } }
    await menuCommands.setAppShortcuts({ config })
    return config
  })
}

/** The toast for a refused or failed save, by the native side's error text. */
export function shortcutRefusalToastKey(error: unknown): string {
  const text = error instanceof Error ? error.message : String(error ?? '')
  if (text.includes('duplicate')) return 'setting_shortcut_duplicate'
  if (text.includes('occupied')) return 'setting_shortcut_occupied'
  return 'setting_shortcut_unavailable'
}
