// The application shortcuts the native side hears: each action at most once
// per 280 ms (a held key repeats), none while a forced update holds the app.

import type { Shortcuts } from '../../shell/appShortcuts'

export const APP_SHORTCUT_THROTTLE_MS = 280
const F5_KEY_CODE = 116

export interface AppShortcutActions {
  locked(): boolean
  now(): number
  togglePet(): void
  gameMode(): void
  switchScreen(): void
}

export function appShortcutHandler(actions: AppShortcutActions): (action: unknown) => void {
  const last = new Map<string, number>()
  const throttled = (name: string) => {
    const now = actions.now()
    if (now - (last.get(name) ?? -Infinity) < APP_SHORTCUT_THROTTLE_MS) return false
    last.set(name, now)
    return true
  }
  return (action) => {
    if (actions.locked()) return
    if (action === 'togglePet' && throttled('togglePet')) actions.togglePet()
    else if (action === 'gameMode' && throttled('gameMode')) actions.gameMode()
    else if (action === 'switchScreen' && throttled('switchScreen')) actions.switchScreen()
  }
}

/** F5 bound as a shortcut is the shortcut's, not a development build's reload. */
export const bindsF5 = (shortcuts: Shortcuts | null | undefined): boolean =>
  Boolean(shortcuts && Object.values(shortcuts).some((binding) => binding?.key === F5_KEY_CODE))
