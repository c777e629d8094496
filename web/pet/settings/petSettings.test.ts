import { describe, expect, it } from 'vitest'
import { nextTick, ref } from 'vue'
import type { DesktopPlimSettings } from '../../shell/desktopSettings'
import { DEFAULT_DESKTOP_PLIM_SETTINGS } from '../../shell/desktopSettings'
import { createAutoGameMode } from './autoGameMode'
import { watchGameModeChange } from './gameModeReaction'
import { bindPetSettingsListeners, type PetSettingsListenerDeps } from './petSettingsListeners'
import { createPetSettingsState } from './petSettingsState'
import { createPetSettingsWriters, type PetSettingsWriterDeps } from './petSettingsWriters'
import { createPetVisibility } from './petVisibility'

function world() {
  let stored: DesktopPlimSettings = { ...DEFAULT_DESKTOP_PLIM_SETTINGS }
  const log: string[] = []
  const listeners = new Map<string, (value: never) => void>()
  const writerDeps: PetSettingsWriterDeps = {
    load: () => ({ ...stored }),
    persist: (patch) => {
      stored = { ...stored, ...patch }
      log.push(`store ${JSON.stringify(patch)}`)
    },
    reportSettingToggle: (name, on) => void log.push(`track ${name} ${on}`),
    emitSettingsGameMode: async (on) => {
      log.push(`broadcast game mode ${on}`)
      listeners.get('game')?.(on as never)
    },
    emitSettingsPassthrough: async (on) => {
      log.push(`broadcast passthrough ${on}`)
      listeners.get('passthrough')?.(on as never)
    },
    emitSettingsOpacity: async (percent) => {
      log.push(`broadcast opacity ${percent}`)
      listeners.get('opacity')?.(percent as never)
    },
    applyWindowOpacity: (percent) => void log.push(`apply opacity ${percent}`),
    syncNativeMenu: async () => void log.push('sync menu'),
  }
  const listenerDeps: PetSettingsListenerDeps = {
    listenSettingsPassthrough: async (cb) => (listeners.set('passthrough', cb as never), () => listeners.delete('passthrough')),
    listenSettingsGameMode: async (cb) => (listeners.set('game', cb as never), () => listeners.delete('game')),
    listenSettingsOpacity: async (cb) => (listeners.set('opacity', cb as never), () => listeners.delete('opacity')),
    listenSettingsTaskbarIcon: async (cb) => (listeners.set('taskbar', cb as never), () => listeners.delete('taskbar')),
    applyWindowOpacity: (percent) => void log.push(`apply opacity ${percent}`),
    syncTaskbarIcon: async (show) => void log.push(`taskbar ${show}`),
    syncNativeMenu: async () => void log.push('sync menu'),
  }
  const state = createPetSettingsState(stored)
  const writers = createPetSettingsWriters(state, writerDeps)
  watchGameModeChange(state, {
    showPetToast: (key) => void log.push(`toast ${key}`),
    syncNativeMenu: async () => void log.push('sync menu'),
    closeEmoteFan: () => void log.push('close emote fan'),
  })
  const hear = (name: string, value: unknown) => listeners.get(name)?.(value as never)
  return { state, writers, log, listenerDeps, listeners, hear, stored: () => stored }
}

describe('settings listeners', () => {
  it.each(['listenSettingsPassthrough', 'listenSettingsOpacity', 'listenSettingsTaskbarIcon'] as const)(
    'a refused %s leaves none of the others bound',
    async (refused) => {
      const w = world()
      w.listenerDeps[refused] = () => Promise.reject(new Error('listen refused'))
      await expect(bindPetSettingsListeners(w.state, w.listenerDeps)).rejects.toThrow('listen refused')
      expect([...w.listeners.keys()]).toEqual([])
    },
  )
})

describe('setting writers with their own broadcast heard back', () => {
  it('game mode: one store, one track, one broadcast, then one toast and one menu sync', async () => {
    const w = world()
    await bindPetSettingsListeners(w.state, w.listenerDeps)
    w.writers.setGameMode(true)
    await nextTick()
    expect(w.log).toEqual([
      'store {"gameMode":true}',
      'track game_mode true',
      'broadcast game mode true',
      'toast game_mode_entered',
      'sync menu',
      'close emote fan',
    ])
    expect(w.stored().gameMode).toBe(true)
  })

  it('drag: the stored value turns over and the menus sync once', async () => {
    const w = world()
    await bindPetSettingsListeners(w.state, w.listenerDeps)
    w.writers.toggleDragDisabled()
    expect(w.log).toEqual([
      'store {"windowPassthrough":true}',
      'track drag_disable true',
      'broadcast passthrough true',
      'sync menu',
    ])
    expect(w.state.dragDisabled.value).toBe(true)
  })

  it.each([
    [49.6, 50],
    [130, 100],
    [-5, 0],
  ])('opacity %d is stored as %d and applied', async (percent, stored) => {
    const w = world()
    await bindPetSettingsListeners(w.state, w.listenerDeps)
    w.writers.setWindowOpacity(percent)
    expect(w.stored().windowOpacity).toBe(stored)
    expect(w.log).toEqual([
      `store {"windowOpacity":${stored}}`,
      `apply opacity ${stored}`,
      `broadcast opacity ${stored}`,
      `apply opacity ${stored}`,
      'sync menu',
    ])
  })
})

describe('settings heard from other windows', () => {
  it('follow the copies and react once per change', async () => {
    const w = world()
    await bindPetSettingsListeners(w.state, w.listenerDeps)
    w.hear('passthrough', true)
    w.hear('passthrough', true)
    w.hear('game', true)
    await nextTick()
    w.hear('game', false)
    await nextTick()
    w.hear('taskbar', false)
    w.hear('opacity', 40)
    w.hear('opacity', 40)
    expect(w.log).toEqual([
      'sync menu',
      'toast game_mode_entered',
      'sync menu',
      'close emote fan',
      'toast game_mode_exited',
      'sync menu',
      'taskbar false',
      'apply opacity 40',
      'sync menu',
      'apply opacity 40',
    ])
    // A copy follows, the record is the sender's to write.
    expect(w.log.some((line) => line.startsWith('store'))).toBe(false)
  })
})

describe('auto game mode', () => {
  it('follows the fullscreen state, and a change by hand stays until the state changes', () => {
    const state = createPetSettingsState({ ...DEFAULT_DESKTOP_PLIM_SETTINGS })
    const setGameMode = (on: boolean) => void (state.gameMode.value = on)
    const auto = ref(true)
    const { applyAutoGameModeForFullscreen } = createAutoGameMode(state, setGameMode, () => auto.value)
    applyAutoGameModeForFullscreen(false)
    expect(state.gameMode.value).toBe(false)
    applyAutoGameModeForFullscreen(true)
    expect(state.gameMode.value).toBe(true)
    state.gameMode.value = false // by hand
    applyAutoGameModeForFullscreen(true)
    expect(state.gameMode.value).toBe(false)
    applyAutoGameModeForFullscreen(false)
    applyAutoGameModeForFullscreen(true)
    expect(state.gameMode.value).toBe(true)
    // Off: forgotten; the next refresh with the setting on acts again.
    auto.value = false
    state.gameMode.value = false
    applyAutoGameModeForFullscreen(true)
    expect(state.gameMode.value).toBe(false)
    auto.value = true
    applyAutoGameModeForFullscreen(true)
    expect(state.gameMode.value).toBe(true)
  })

  it('a manual game mode at start is kept while nothing is fullscreen', () => {
    const state = createPetSettingsState({ ...DEFAULT_DESKTOP_PLIM_SETTINGS, gameMode: true })
    const { applyAutoGameModeForFullscreen } = createAutoGameMode(state, (on) => void (state.gameMode.value = on), () => true)
    applyAutoGameModeForFullscreen(false)
    expect(state.gameMode.value).toBe(true)
  })
})

describe('pet visibility', () => {
  it('hiding closes the emote menu and syncs the regions at once; showing syncs after the render', async () => {
    const state = createPetSettingsState({ ...DEFAULT_DESKTOP_PLIM_SETTINGS })
    const log: string[] = []
    let render!: () => void
    const visibility = createPetVisibility(state, {
      syncHitRegions: () => void log.push('regions'),
      closeEmoteMenu: () => void log.push('close emote menu'),
      setPetDockVisibleForNativeMenu: (visible) => void log.push(`menu visible ${visible}`),
      syncNativeMenu: async () => void log.push('sync menu'),
      afterRender: () => new Promise<void>((resolve) => (render = resolve)),
    })
    visibility.togglePetVisible()
    expect(log).toEqual(['menu visible false', 'sync menu', 'close emote menu', 'regions'])
    log.length = 0
    visibility.togglePetVisible()
    expect(log).toEqual(['menu visible true', 'sync menu'])
    render()
    await Promise.resolve()
    await Promise.resolve()
    expect(log).toEqual(['menu visible true', 'sync menu', 'regions'])
    log.length = 0
    visibility.setPetVisible(true)
    expect(log).toEqual([])
  })
})
