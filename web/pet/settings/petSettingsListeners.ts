// The pet page follows the settings other windows (the settings tab) and its
// own writers broadcast: drag, game mode, opacity and the taskbar button. It
// alone tells the native menus of a change: only it knows whether the pet shows.
// Each window hears its own broadcasts too; a value the page already holds
// changes nothing here.

import type { UnlistenFn } from '../../shell/bridge'
import { applyWindowOpacity } from '../../shell/desktopSettings'
import { listenAll } from '../../shell/listenAll'
import { syncNativeMenuLocale, syncTaskbarIcon } from '../../services/nativeMenu'
import {
  listenSettingsGameMode,
  listenSettingsOpacity,
  listenSettingsPassthrough,
  listenSettingsTaskbarIcon,
} from '../../shell/settingsBroadcast'
import type { PetSettingsState } from './petSettingsState'

export interface PetSettingsListenerDeps {
  listenSettingsPassthrough(callback: (enabled: boolean) => void): Promise<UnlistenFn>
  listenSettingsGameMode(callback: (enabled: boolean) => void): Promise<UnlistenFn>
  listenSettingsOpacity(callback: (percent: number) => void): Promise<UnlistenFn>
  listenSettingsTaskbarIcon(callback: (show: boolean) => void): Promise<UnlistenFn>
  applyWindowOpacity(percent: number): void
  syncTaskbarIcon(show: boolean): Promise<void>
  syncNativeMenu(): Promise<void>
}

export function pagePetSettingsListenerDeps(): PetSettingsListenerDeps {
  return {
    listenSettingsPassthrough,
    listenSettingsGameMode,
    listenSettingsOpacity,
    listenSettingsTaskbarIcon,
    applyWindowOpacity: (percent) => applyWindowOpacity(percent),
    syncTaskbarIcon,
    syncNativeMenu: () => syncNativeMenuLocale(),
  }
}

/** Binds the four listeners; resolves to the function that removes them all, or rejects with none left bound. */
export async function bindPetSettingsListeners(
  state: PetSettingsState,
  deps: PetSettingsListenerDeps = pagePetSettingsListenerDeps(),
): Promise<UnlistenFn> {
  return listenAll([
    deps.listenSettingsPassthrough((enabled) => {
      if (state.dragDisabled.value === enabled) return
      state.dragDisabled.value = enabled
      void deps.syncNativeMenu()
    }),
    // The game-mode reaction (toast, menus) follows the state's change.
    deps.listenSettingsGameMode((enabled) => {
      state.gameMode.value = enabled
    }),
    // The tray menu marks the opacity, and only this page sends the menus their values.
    deps.listenSettingsOpacity((percent) => {
      deps.applyWindowOpacity(percent)
      if (state.windowOpacity.value === percent) return
      state.windowOpacity.value = percent
      void deps.syncNativeMenu()
    }),
    deps.listenSettingsTaskbarIcon((show) => void deps.syncTaskbarIcon(show)),
  ])
}
