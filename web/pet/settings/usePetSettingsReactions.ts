// The pet page's reactions to the settings, the tray and dock menus and the
// game-mode shortcut, put together from their modules: one settings state,
// its writers, the pet's visibility and the game-mode reaction.

import { ref } from 'vue'
import { clampPetScale, persistDesktopPlimSettings, type DesktopPlimSettings } from '../../shell/desktopSettings'
import { i18n } from '../../shell/i18n'
import { emitSettingsPetScale, listenSettingsAlwaysShowChest, listenSettingsHoverAutoHide } from '../../shell/settingsBroadcast'
import { showToast } from '../../services/toast'
import type { PetPageScope } from '../pageScope'
import { createAutoGameMode } from './autoGameMode'
import { pageGameModeReactionDeps, watchGameModeChange } from './gameModeReaction'
import { bindPetSettingsListeners } from './petSettingsListeners'
import { createPetSettingsState } from './petSettingsState'
import { createPetSettingsWriters } from './petSettingsWriters'
import { createPetVisibility, pagePetVisibilityDeps } from './petVisibility'
import { bindTrayAndDockEvents, pageTrayCommandDeps, type PanelTab } from './trayCommands'

/** The page's game-mode input flags: off, only the chests, or the whole pet passing input through. */
export function gameModeInputMode(gameMode: boolean, chestClickable: boolean): { windowPassthrough: boolean; chestOnlyInput: boolean } {
  if (!gameMode) return { windowPassthrough: false, chestOnlyInput: false }
  return chestClickable ? { windowPassthrough: false, chestOnlyInput: true } : { windowPassthrough: true, chestOnlyInput: false }
}

export interface PetSettingsReactionOptions {
  settings: DesktopPlimSettings
  isForceUpdateLocked: () => boolean
  syncHitRegions: () => void
  closeEmoteMenu?: () => void
}

/** What the tray and dock commands reach of the parts built after the reactions. */
export interface PetSettingsBindDeps {
  /** Draws the pet at a new size (the page's size queue). */
  applyPetScaleQueued(percent: number): void
  /** Opens the panel at a tab. */
  openPanel(tab: PanelTab): void
}

export function usePetSettingsReactions(options: PetSettingsReactionOptions) {
  const state = createPetSettingsState(options.settings)
  const hoverAutoHide = ref(options.settings.hoverAutoHide)
  const alwaysShowChest = ref(options.settings.alwaysShowChest)
  const closeEmoteMenu = () => options.closeEmoteMenu?.()
  const writers = createPetSettingsWriters(state)
  const visibility = createPetVisibility(state, pagePetVisibilityDeps(options.syncHitRegions, closeEmoteMenu))
  const auto = createAutoGameMode(state, writers.setGameMode)
  const t = (key: string) => i18n.global.t(key)

  /** The "gameMode" shortcut: the opposite of the stored game mode. */
  const setGameModeFromShortcut = () => writers.setGameMode(!state.gameMode.value)

  /** Starts the game-mode watch and the listeners of the settings, the tray and the dock in the page's scope. */
  function bind(scope: PetPageScope, deps: PetSettingsBindDeps): void {
    if (scope.ended) return
    const setPetScale = (percent: number) => {
      const scale = clampPetScale(percent)
      persistDesktopPlimSettings({ petScale: scale })
      emitSettingsPetScale(scale).catch((error: unknown) => console.warn('[settings] pet scale broadcast failed', error))
      deps.applyPetScaleQueued(scale)
    }
    const openPanel = (tab: PanelTab) => {
      if (options.isForceUpdateLocked()) showToast(t('update_force_lock_hint'))
      else deps.openPanel(tab)
    }
    scope.own(watchGameModeChange(state, pageGameModeReactionDeps(closeEmoteMenu)))
    scope.keep('settings', () => bindPetSettingsListeners(state))
    scope.keep('settings', () => listenSettingsHoverAutoHide((enabled) => (hoverAutoHide.value = enabled)))
    scope.keep('settings', () => listenSettingsAlwaysShowChest((enabled) => (alwaysShowChest.value = enabled)))
    scope.keep('settings', () =>
      bindTrayAndDockEvents(
        pageTrayCommandDeps({
          isForceUpdateLocked: options.isForceUpdateLocked,
          togglePetVisible: visibility.togglePetVisible,
          setPetScale,
          setWindowOpacity: writers.setWindowOpacity,
          toggleDragDisabled: writers.toggleDragDisabled,
          storedGameMode: () => state.gameMode.value,
          setGameMode: writers.setGameMode,
          openPanel,
        }),
      ),
    )
  }

  return {
    state,
    hoverAutoHide,
    alwaysShowChest,
    setPetVisible: visibility.setPetVisible,
    togglePetVisible: visibility.togglePetVisible,
    setGameModeFromShortcut,
    applyAutoGameModeForFullscreen: auto.applyAutoGameModeForFullscreen,
    bind,
  }
}
