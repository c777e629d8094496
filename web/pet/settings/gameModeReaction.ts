// What a change of game mode does on the pet page, whichever way it came
// (tray, shortcut, settings tab, a fullscreen application): a toast at the
// pet, the native menus re-synced, and the emote fan closed when it turns on.

import { watch, type WatchStopHandle } from 'vue'
import { i18n } from '../../shell/i18n'
import { syncNativeMenuLocale } from '../../services/nativeMenu'
import { showPetToast } from '../../services/toast'
import type { PetSettingsState } from './petSettingsState'

export const GAME_MODE_TOAST_MS = 2500
/** The element of the own pet the toast is anchored at. */
export const PET_MAINBOX_SELECTOR = '.plim-mainbox'

export interface GameModeReactionDeps {
  showPetToast(messageKey: 'game_mode_entered' | 'game_mode_exited'): void
  syncNativeMenu(): Promise<void>
  closeEmoteFan(): void
}

export function pageGameModeReactionDeps(closeEmoteFan: () => void): GameModeReactionDeps {
  return {
    showPetToast: (key) =>
      showPetToast(i18n.global.t(key), document.querySelector(PET_MAINBOX_SELECTOR), GAME_MODE_TOAST_MS),
    syncNativeMenu: () => syncNativeMenuLocale(),
    closeEmoteFan,
  }
}

export function watchGameModeChange(state: PetSettingsState, deps: GameModeReactionDeps): WatchStopHandle {
  return watch(state.gameMode, (on, was) => {
    if (on === was) return
    deps.showPetToast(on ? 'game_mode_entered' : 'game_mode_exited')
    void deps.syncNativeMenu()
    if (on) deps.closeEmoteFan()
  })
}
