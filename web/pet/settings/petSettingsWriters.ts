// The pet page's writers of the settings its tray, dock and shortcuts change:
// each stores the record, updates the page's copy, reports the change and
// broadcasts it to the other windows.

import { reportSettingToggle } from '../../analytics/tracking'
import {
  applyWindowOpacity,
  loadDesktopPlimSettings,
  persistDesktopPlimSettings,
  type DesktopPlimSettings,
} from '../../shell/desktopSettings'
import { syncNativeMenuLocale } from '../../services/nativeMenu'
import { emitSettingsGameMode, emitSettingsOpacity, emitSettingsPassthrough } from '../../shell/settingsBroadcast'
import type { PetSettingsState } from './petSettingsState'

export interface PetSettingsWriterDeps {
  load(): DesktopPlimSettings
  persist(patch: Partial<DesktopPlimSettings>): void
  reportSettingToggle(name: string, on: boolean): void
  emitSettingsGameMode(enabled: boolean): Promise<void>
  emitSettingsPassthrough(enabled: boolean): Promise<void>
  emitSettingsOpacity(percent: number): Promise<void>
  applyWindowOpacity(percent: number): void
  syncNativeMenu(): Promise<void>
}

export function pagePetSettingsWriterDeps(): PetSettingsWriterDeps {
  return {
    load: () => loadDesktopPlimSettings(),
    persist: (patch) => void persistDesktopPlimSettings(patch),
    reportSettingToggle: (name, on) => void reportSettingToggle(name, on),
    emitSettingsGameMode,
    emitSettingsPassthrough,
    emitSettingsOpacity,
    applyWindowOpacity: (percent) => applyWindowOpacity(percent),
    syncNativeMenu: () => syncNativeMenuLocale(),
  }
}

// A broadcast that fails only misses the other windows; the change here stands.
function broadcast(sent: Promise<void>, event: string): void {
  sent.catch((error: unknown) => console.warn(`[settings] ${event} broadcast failed`, error))
}

export function createPetSettingsWriters(state: PetSettingsState, deps: PetSettingsWriterDeps = pagePetSettingsWriterDeps()) {
  /** Game mode on or off; the page's reaction to the change follows the state (see watchGameModeChange). */
  function setGameMode(on: boolean): void {
    deps.persist({ gameMode: on })
    state.gameMode.value = on
    deps.reportSettingToggle('game_mode', on)
    broadcast(deps.emitSettingsGameMode(on), 'game mode')
  }

  function toggleDragDisabled(): void {
    const disabled = !deps.load().windowPassthrough
    deps.persist({ windowPassthrough: disabled })
    state.dragDisabled.value = disabled
    deps.reportSettingToggle('drag_disable', disabled)
    broadcast(deps.emitSettingsPassthrough(disabled), 'passthrough')
    void deps.syncNativeMenu()
  }

  function setWindowOpacity(percent: number): void {
    if (!Number.isFinite(percent)) return
    const value = Math.min(100, Math.max(0, Math.round(percent)))
    deps.persist({ windowOpacity: value })
    state.windowOpacity.value = value
    deps.applyWindowOpacity(value)
    broadcast(deps.emitSettingsOpacity(value), 'opacity')
    void deps.syncNativeMenu()
  }

  return { setGameMode, toggleDragDisabled, setWindowOpacity }
}

export type PetSettingsWriters = ReturnType<typeof createPetSettingsWriters>
