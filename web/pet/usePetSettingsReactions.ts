// The pet page's reactions to the settings, the tray and dock menus and the
// game-mode shortcut, put together from their modules: one settings state,
// its writers, the pet's visibility and the game-mode reaction.

import { nextTick, ref, type WatchStopHandle } from 'vue'
import type { UnlistenFn } from '../shell/bridge'
import { applyPetScale, clampPetScale, persistDesktopPlimSettings, type DesktopPlimSettings } from '../shell/desktopSettings'
import { i18n } from '../shell/i18n'
import { syncNativeMenuLocale } from '../shell/nativeMenu'
import {
  emitSettingsPetScale,
  listenSettingsAlwaysShowChest,
  listenSettingsHoverAutoHide,
  listenSettingsPetScale,
  listenSettingsPetScaleDrag,
} from '../shell/settingsBroadcast'
import { showToast } from '../shell/toast'
import { createAutoGameMode } from './autoGameMode'
import { pageGameModeReactionDeps, watchGameModeChange } from './gameModeReaction'
import { currentPetScale } from './hitRegionParts'
import { createPetScaleFollower } from './petScaleFollower'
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
  /** The pet's scale changed: the placement keeps the dock inside the window. */
  afterPetScaleApplied: (percent: number) => void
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
    applyPetScale(scale)
    options.afterPetScaleApplied(scale)
    void nextTick(options.syncHitRegions)
    void syncNativeMenuLocale()
  }

  function openPanel(tab: PanelTab): void {
    if (options.isForceUpdateLocked()) showToast(t('update_force_lock_hint'))
    else options.openPanel?.(tab)
  }

  const scaleFollower = createPetScaleFollower({
    currentScale: () => Math.round(currentPetScale() * 100),
    applyPetScale: (percent) => applyPetScale(percent),
    relayout: (percent) => {
      options.afterPetScaleApplied(percent)
      void nextTick(options.syncHitRegions)
    },
  })

  /** The "gameMode" shortcut: the opposite of the stored game mode. */
  const setGameModeFromShortcut = () => writers.setGameMode(!state.gameMode.value)

  /** Starts the watch and the listeners; resolves to the functions that end them. */
  function bind(): { stopWatch: WatchStopHandle; listeners: Array<Promise<UnlistenFn>> } {
    const stopWatch = watchGameModeChange(state, pageGameModeReactionDeps(closeEmoteMenu))
    const listeners = [
      bindPetSettingsListeners(state),
      listenSettingsHoverAutoHide((enabled) => (hoverAutoHide.value = enabled)),
      listenSettingsAlwaysShowChest((enabled) => (alwaysShowChest.value = enabled)),
      listenSettingsPetScale((percent) => scaleFollower.scale(percent)),
      listenSettingsPetScaleDrag((active) => scaleFollower.drag(active)),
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
