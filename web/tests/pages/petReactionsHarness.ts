// Loaded into a bare page as the window `main`: the pet page's tray, settings
// and game-mode modules on the page's own bus, with every effect that is not a
// bus call written to `window.petEffects`.

import { createAutoGameMode } from '../../pet/settings/autoGameMode'
import { watchGameModeChange } from '../../pet/settings/gameModeReaction'
import { bindPetSettingsListeners, pagePetSettingsListenerDeps } from '../../pet/settings/petSettingsListeners'
import { createPetSettingsState } from '../../pet/settings/petSettingsState'
import { createPetSettingsWriters, pagePetSettingsWriterDeps } from '../../pet/settings/petSettingsWriters'
import { createPetVisibility, pagePetVisibilityDeps } from '../../pet/settings/petVisibility'
import { bindTrayAndDockEvents, listenPayload } from '../../pet/settings/trayCommands'
import { syncNativeMenuLocale } from '../../services/nativeMenu'

export interface PetHarness {
  effects: string[]
  locked: boolean
  ready: Promise<void>
  applyAutoGameModeForFullscreen(fullscreen: boolean): void
  gameMode(): boolean
}

const effects: string[] = []
const note = (text: string) => void effects.push(text)

const state = createPetSettingsState()
const writers = createPetSettingsWriters(state, {
  ...pagePetSettingsWriterDeps(),
  reportSettingToggle: (name, on) => note(`track ${name} ${on}`),
})
watchGameModeChange(state, {
  showPetToast: (key) => note(`toast ${key}`),
  syncNativeMenu: () => syncNativeMenuLocale(),
  closeEmoteFan: () => note('close emote fan'),
})
const visibility = createPetVisibility(state, {
  ...pagePetVisibilityDeps(
    () => note('sync hit regions'),
    () => note('close emote menu'),
  ),
})
const auto = createAutoGameMode(state, writers.setGameMode)

const harness: PetHarness = {
  effects,
  locked: false,
  ready: Promise.resolve(),
  applyAutoGameModeForFullscreen: auto.applyAutoGameModeForFullscreen,
  gameMode: () => state.gameMode.value,
}

harness.ready = Promise.all([
  bindPetSettingsListeners(state, {
    ...pagePetSettingsListenerDeps(),
    applyWindowOpacity: (percent) => note(`apply opacity ${percent}`),
    syncTaskbarIcon: async (show) => note(`taskbar ${show}`),
  }),
  bindTrayAndDockEvents({
    listen: listenPayload,
    isForceUpdateLocked: () => harness.locked,
    quitWithExitReport: () => note('quit'),
    restartApp: () => note('restart'),
    togglePetVisible: visibility.togglePetVisible,
    setPetScale: (percent) => note(`pet scale ${percent}`),
    setWindowOpacity: writers.setWindowOpacity,
    toggleDragDisabled: writers.toggleDragDisabled,
    storedGameMode: () => state.gameMode.value,
    setGameMode: writers.setGameMode,
    openPanel: (tab) => note(harness.locked ? `lock hint ${tab}` : `open panel ${tab}`),
  }),
]).then(() => undefined)

;(window as unknown as { petHarness: PetHarness }).petHarness = harness
