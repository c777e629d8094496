// The settings tab's ten desktop values and the rule by which a change of one
// reaches the record, the bus, the native side and the tracking. A change is
// handled after the step that made it and only when the value really changed
// (Vue watchers); a value taken from another window's broadcast carries an
// incoming flag so that it is applied here without echoing back. Every window
// hears its own broadcasts too, in the order it sent them: those are known by
// their values and dropped, so a late one never turns a newer value back.

import { nextTick, reactive, watch, type WatchStopHandle } from 'vue'
import { clampPetScale, DEFAULT_DESKTOP_PLIM_SETTINGS, type DesktopPetPosition, type DesktopPlimSettings } from '../../shell/desktopSettings'

export type SettingsValues = Omit<DesktopPlimSettings, 'onlyShowSelf'>
type Incoming = 'petScale' | 'windowOpacity' | 'windowPassthrough' | 'hoverAutoHide' | 'alwaysShowChest' | 'gameMode'

export interface SettingsValueDeps {
  load(): DesktopPlimSettings
  persist(values: SettingsValues): void
  applyOpacity(percent: number): void
  emitOpacity(percent: number): Promise<void>
  emitPetScale(scale: number): Promise<void>
  emitPassthrough(enabled: boolean): Promise<void>
  emitHoverAutoHide(enabled: boolean): Promise<void>
  emitAlwaysShowChest(enabled: boolean): Promise<void>
  emitGameMode(enabled: boolean): Promise<void>
  emitTaskbarIcon(show: boolean): Promise<void>
  applyMainWindowPosition(position: DesktopPetPosition, applyPosition: boolean): Promise<void>
  emitMainWindowLayout(reason: string): Promise<void>
  trackToggle(name: string, on: boolean): void
  queryLaunchAtLogin(): Promise<boolean | null>
  syncLaunchAtLogin(enabled: boolean): Promise<void>
  toast(key: string): void
}

const TRACKED: Partial<Record<keyof SettingsValues, string>> = {
  windowPassthrough: 'drag_disable',
  hoverAutoHide: 'hover_transparent',
  alwaysShowChest: 'always_show_reward',
  gameMode: 'game_mode',
  showTaskbarIcon: 'show_icon',
  launchAtLogin: 'app_open_on_system_start',
}

const quiet = (label: string) => (error: unknown) => console.warn(label, error)

export function createSettingsValues(deps: SettingsValueDeps) {
  const { onlyShowSelf: _kept, ...initial } = DEFAULT_DESKTOP_PLIM_SETTINGS
  const values = reactive<SettingsValues>({ ...initial })
  // The value each broadcast set: two that undo each other before the change is handled leave no
  // change to handle, and the value kept here then never matches the user's own next one.
  const incoming = new Map<Incoming, unknown>()
  // The values this window broadcast whose own copy has not come back yet, oldest first.
  const sentBack = new Map<Incoming, unknown[]>()
  const state = reactive({ launchReady: false, trackingReady: false, autostartBusy: false })
  const stops: WatchStopHandle[] = []

  const write = () => {
    try {
      deps.persist({ ...values })
    } catch (error) {
      console.warn('[settings] save failed', error)
    }
  }
  const track = (key: keyof SettingsValues, on: boolean) => {
    const name = TRACKED[key]
    if (name && state.trackingReady) deps.trackToggle(name, on)
  }
  /** Broadcasts `value` of `key`, awaiting its own copy back. */
  function broadcast<V>(key: Incoming, value: V, send: (value: V) => Promise<void>, label: string): void {
    const waiting = sentBack.get(key) ?? []
    // A copy that never comes back (a window that stopped listening) must not hold one back for ever.
    if (waiting.length >= 32) waiting.shift()
    waiting.push(value)
    sentBack.set(key, waiting)
    void send(value).catch((error: unknown) => {
      const at = waiting.lastIndexOf(value)
      if (at >= 0) waiting.splice(at, 1)
      console.warn(label, error)
    })
  }
  /** True for this window's own broadcast of `value` coming back (consumed). */
  function ownCopy(key: Incoming, value: unknown): boolean {
    const waiting = sentBack.get(key)
    if (!waiting || waiting[0] !== value) return false
    waiting.shift()
    return true
  }
  /** True when the change to `value` came from a broadcast (the mark is consumed either way). */
  const fromBroadcast = (key: Incoming, value: unknown) => {
    const came = incoming.has(key) && incoming.get(key) === value
    incoming.delete(key)
    return came
  }

  async function applyPosition(position: DesktopPetPosition, applyPosition: boolean): Promise<void> {
    try {
      await deps.applyMainWindowPosition(position, applyPosition)
    } catch (error) {
      console.error('应用设置失败:', error)
      return
    }
    if (applyPosition) await deps.emitMainWindowLayout('corner-applied').catch(quiet('[settings] layout event failed'))
  }

  async function syncLaunch(enabled: boolean): Promise<void> {
    if (state.autostartBusy) return
    state.autostartBusy = true
    try {
      await deps.syncLaunchAtLogin(enabled)
    } catch {
      deps.toast('setting_autostart_fail')
      // A different real state is handled as a change of its own once busy clears.
      values.launchAtLogin = (await deps.queryLaunchAtLogin()) === true
    } finally {
      state.autostartBusy = false
    }
  }

  async function launchChanged(enabled: boolean): Promise<void> {
    if (!state.launchReady || state.autostartBusy) return
    track('launchAtLogin', enabled)
    write()
    await syncLaunch(enabled)
  }

  function on<K extends keyof SettingsValues>(key: K, handle: (value: SettingsValues[K]) => void): void {
    stops.push(watch(() => values[key], (value) => handle(value)))
  }

  on('position', (position) => {
    write()
    void applyPosition(position, true)
  })
  on('windowOpacity', (percent) => {
    deps.applyOpacity(percent)
    if (fromBroadcast('windowOpacity', percent)) return
    write()
    broadcast('windowOpacity', percent, deps.emitOpacity, '[settings] opacity broadcast failed')
  })
  on('petScale', (scale) => {
    const clamped = clampPetScale(scale)
    if (clamped !== scale) {
      values.petScale = clamped
      return
    }
    if (fromBroadcast('petScale', scale)) return
    write()
    broadcast('petScale', scale, deps.emitPetScale, '[settings] pet scale broadcast failed')
  })
  on('windowPassthrough', (enabled) => {
    if (fromBroadcast('windowPassthrough', enabled)) return
    track('windowPassthrough', enabled)
    write()
    broadcast('windowPassthrough', enabled, deps.emitPassthrough, '[settings] passthrough broadcast failed')
  })
  const flag = (key: 'hoverAutoHide' | 'alwaysShowChest' | 'gameMode', send: (enabled: boolean) => Promise<void>) =>
    on(key, (enabled) => {
      if (fromBroadcast(key, enabled)) return
      track(key, enabled)
      write()
      broadcast(key, enabled, send, `[settings] ${key} broadcast failed`)
    })
  flag('hoverAutoHide', deps.emitHoverAutoHide)
  flag('alwaysShowChest', deps.emitAlwaysShowChest)
  flag('gameMode', deps.emitGameMode)
  on('autoGameModeOnFullscreen', () => write())
  on('showTaskbarIcon', (show) => {
    track('showTaskbarIcon', show)
    write()
    void deps.emitTaskbarIcon(show).catch(quiet('[settings] taskbar icon broadcast failed'))
  })
  on('launchAtLogin', (enabled) => void launchChanged(enabled))

  /** Follows another window's value without writing, tracking or broadcasting it again. */
  function receive<K extends Incoming>(key: K, value: SettingsValues[K]): void {
    if (ownCopy(key, value) || values[key] === value) return
    incoming.set(key, value)
    values[key] = value
  }

  const receivers = {
    petScale: (scale: number) => receive('petScale', clampPetScale(scale)),
    windowOpacity: (percent: number) => receive('windowOpacity', Math.min(100, Math.max(0, Math.round(percent)))),
    windowPassthrough: (enabled: boolean) => receive('windowPassthrough', enabled),
    hoverAutoHide: (enabled: boolean) => receive('hoverAutoHide', enabled),
    alwaysShowChest: (enabled: boolean) => receive('alwaysShowChest', enabled),
    gameMode: (enabled: boolean) => receive('gameMode', enabled),
  }

  /** Loads the record, settles launch at login against the real task, and pins the pet window on top. */
  async function open(): Promise<void> {
    const stored = deps.load()
    const { onlyShowSelf: _own, ...loaded } = stored
    Object.assign(values, loaded)
    deps.applyOpacity(values.windowOpacity)
    const real = (await deps.queryLaunchAtLogin()) === true
    values.launchAtLogin = real
    // Let the loaded values' changes run while launch at login is not ready yet.
    await nextTick()
    state.launchReady = true
    state.trackingReady = true
    if (real !== stored.launchAtLogin) await launchChanged(real)
    write()
    await applyPosition(values.position, false)
  }

  function stop(): void {
    for (const release of stops.splice(0)) release()
  }

  return { values, state, receivers, open, stop, syncLaunch }
}

export type SettingsValuesModel = ReturnType<typeof createSettingsValues>
