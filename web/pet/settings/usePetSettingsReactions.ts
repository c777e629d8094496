// The pet page's reactions to the settings, the tray and dock menus and the
// game-mode shortcut, put together from their modules: one settings state,
// its writers, the pet's visibility and the game-mode reaction.

import { ref, type WatchStopHandle } from 'vue'
import type { UnlistenFn } from '../../shell/bridge'
import { clampPetScale, persistDesktopPlimSettings, type DesktopPlimSettings } from '../../shell/desktopSettings'
import { i18n } from '../../shell/i18n'
import { emitSettingsPetScale, listenSettingsAlwaysShowChest, listenSettingsHoverAutoHide } from '../../shell/settingsBroadcast'
import { showToast } from '../../services/toast'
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
  /** Draws the pet at a new size (the page's size queue). */
  applyPetScaleQueued: (percent: number) => void
  /** Opens the panel at a tab; nothing until the panel exists. */
  openPanel?: (tab: PanelTab) => void
  closeEmoteMenu?: () => void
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

  function setPetScale(percent: number): void {
    const scale = clampPetScale(percent)
    persistDesktopPlimSettings({ petScale: scale })
    emitSettingsPetScale(scale).catch((error: unknown) => console.warn('[settings] pet scale broadcast failed', error))
    options.applyPetScaleQueued(scale)
  }

  function openPanel(tab: PanelTab): void {
    if (options.isForceUpdateLocked()) showToast(t('update_force_lock_hint'))
    else options.openPanel?.(tab)
  }

  /** The "gameMode" shortcut: the opposite of the stored game mode. */
  const setGameModeFromShortcut = () => writers.setGameMode(!state.gameMode.value)

  /** Starts the watch and the listeners; resolves to the functions that end them. */
  function bind(): { stopWatch: WatchStopHandle; listeners: Array<Promise<UnlistenFn>> } {
    const stopWatch = watchGameModeChange(state, pageGameModeReactionDeps(closeEmoteMenu))
    const listeners = [
      bindPetSettingsListeners(state),
      listenSettingsHoverAutoHide((enabled) => (hoverAutoHide.value = enabled)),
      listenSettingsAlwaysShowChest((enabled) => (alwaysShowChest.value = enabled)),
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
    ]
    return { stopWatch, listeners }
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
