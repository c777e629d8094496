import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { effectScope, nextTick, ref } from 'vue'
import { DEFAULT_APP_SHORTCUTS } from '../shell/appShortcuts'
import { createBridge, setBridge } from '../shell/bridge'
import { DEFAULT_DESKTOP_PLIM_SETTINGS } from '../shell/desktopSettings'
import { createFakeBus, type FakeBus } from '../shell/bus.fake'
import { useScopedListeners } from '../shell/scopedListeners'
import { bindClickSaves, bindCountedKeys, bindLoginChanges, listenCountedPresses, startCountingTimers } from './counting/countingStarts'
import { usePetDisplaySwitch } from './displaySwitch/usePetDisplaySwitch'
import { petPageScope, type PetPageScope } from './pageScope'
import { listenPanelBridge } from './panel/usePetPanel'
import { listenPetScale, type PetScaleQueue } from './placement/petScaleQueue'
import { bindWindowEvents, listenLayoutRequests, listenNativePointer, listenToastGeometry } from './placement/pointerStarts'
import type { PetPointerWiring } from './placement/usePetPointerWiring'
import { listenRoomBeforeExit } from './room/usePetRoom'
import { usePetSettingsReactions } from './settings/usePetSettingsReactions'

// Each start of a part registers what it needs once in the page's scope, the
// scope's end takes all of it away, and a start that finds the page gone
// registers nothing and sends nothing.

let bus: FakeBus
/** Live DOM listeners by type, intervals and size observers made by the starts. */
let live: { dom: Map<string, number>; intervals: Set<unknown>; observers: number }
/** What the parts' stand-ins were asked to do. */
let did: string[]

beforeEach(() => {
  bus = createFakeBus()
  bus.handle('get_app_shortcuts', () => DEFAULT_APP_SHORTCUTS)
  setBridge(createBridge(bus.window('main')))
  live = { dom: new Map(), intervals: new Set(), observers: 0 }
  vi.stubGlobal(
    'ResizeObserver',
    class {
      observe = () => void (live.observers += 1)
      disconnect = () => void (live.observers -= 1)
    },
  )
  did = []
  for (const target of [window, document] as EventTarget[]) {
    const add = target.addEventListener.bind(target)
    const remove = target.removeEventListener.bind(target)
    vi.spyOn(target, 'addEventListener').mockImplementation((type, listener, options) => {
      live.dom.set(type, (live.dom.get(type) ?? 0) + 1)
      add(type, listener, options)
    })
    vi.spyOn(target, 'removeEventListener').mockImplementation((type, listener, options) => {
      live.dom.set(type, (live.dom.get(type) ?? 0) - 1)
      remove(type, listener, options)
    })
  }
  const { setInterval: si, clearInterval: ci } = window
  vi.spyOn(window, 'setInterval').mockImplementation(((work: () => void, ms: number) => {
    const id = si(work, ms)
    live.intervals.add(id)
    return id
  }) as typeof window.setInterval)
  vi.spyOn(window, 'clearInterval').mockImplementation((id) => {
    live.intervals.delete(id)
    ci(id)
  })
})

afterEach(() => {
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
  setBridge(null)
})

const note = (what: string) => () => void did.push(what)

const wiring = () => {
  const flags = ref({ windowPassthrough: false, chestOnlyInput: false })
  const stub = {
    placement: { draggingDock: ref(false), onWindowResize: note('resize') },
    regions: { scheduleSyncHitRegionAfterPaint: note('sync after paint') },
    routing: { onNativeMouseMove: note('move'), onNativePress: note('press'), onNativeLeftRelease: note('release'), onInputModeChange: note('input mode') },
    syncHitRegions: note('sync'),
    onWindowBoundsChanged: note('bounds'),
    relayoutMainWindow: async () => void did.push('relayout'),
  } as unknown as PetPointerWiring
  return { stub, flags }
}

const counting = {
  countGlobalClap: note('clap'),
  countGamepadPress: note('gamepad'),
  countKeyPress: note('key press'),
  countKeyRelease: note('key release'),
  startBlink: note('blink'),
  stopBlink: note('no blink'),
}
const store = { isLoggedIn: false, cumulativeClickCount: 0, userInfo: null }
const petVisible = ref(true)
const inputMode = wiring().flags

function displaySwitch() {
  return usePetDisplaySwitch({
    dockPosition: ref({ left: 0, top: 0 }),
    petScale: () => 100,
    layoutReady: () => false,
    dragging: () => false,
    onForegroundApplicationFullscreen: () => {},
    syncHitRegions: () => {},
  })
}

interface StartCase {
  name: string
  start(scope: PetPageScope): void
  bus?: string[]
  dom?: string[]
  intervals?: number
  observers?: number
  /** Reaches what the start watches; what it did shows in `did`. */
  poke?(): void
}

const SETTINGS_EVENTS = [
  'plim-settings-passthrough',
  'plim-settings-game-mode',
  'plim-settings-opacity',
  'plim-settings-taskbar-icon',
  'plim-settings-hover-auto-hide',
  'plim-settings-always-show-chest',
  'tray-quit',
  'tray-restart',
  'tray-toggle-pet-visibility',
  'tray-set-pet-scale',
  'tray-set-window-opacity',
  'tray-toggle-window-passthrough',
  'tray-toggle-game-mode',
  'dock-open-panel',
]

const CASES: StartCase[] = [
  { name: 'the toast geometry', start: (scope) => listenToastGeometry(scope, wiring().stub), dom: ['pet-toast-geometry-changed'] },
  { name: 'the desktop refresh', start: (scope) => displaySwitch().startDesktopRefresh(scope), bus: ['plim-desktop-changed'], intervals: 1 },
  {
    name: 'the native pointer',
    start: (scope) =>
      listenNativePointer(scope, wiring().stub, {
        countMouseButton: () => true,
        dockMenu: { open: false, swallowedLeftPress: false },
        locked: () => false,
        recorder: () => null,
        roomPetDragging: () => false,
      }),
    bus: ['mouse-move', 'mouse-button', 'dock-context-menu-debug'],
  },
  { name: 'the counted presses', start: (scope) => listenCountedPresses(scope, counting), bus: ['global-clap-mouse', 'gamepad-button-press'] },
  {
    name: 'the settings reactions',
    start: (scope) =>
      usePetSettingsReactions({ settings: { ...DEFAULT_DESKTOP_PLIM_SETTINGS }, isForceUpdateLocked: () => false, syncHitRegions: () => {} }).bind(scope, {
        applyPetScaleQueued: () => {},
        openPanel: () => {},
      }),
    bus: SETTINGS_EVENTS,
  },
  {
    name: 'the size queue',
    start: (scope) => listenPetScale(scope, { applyPetScaleQueued: async () => {}, handlePetScaleDrag: async () => {} } as unknown as PetScaleQueue),
    bus: ['plim-settings-pet-scale', 'plim-settings-pet-scale-drag'],
  },
  {
    name: 'the panel bridge',
    start: (scope) => listenPanelBridge(scope, { runAction: async () => {}, onPanelWindowClosed: () => {}, onPanelRequestLogin: () => {} }),
    bus: ['plim-panel-action', 'plim-panel-window-closed', 'plim-panel-request-login'],
  },
  {
    name: 'the display switch',
    start: (scope) => displaySwitch().listenDisplaySwitch(scope),
    bus: ['plim-main-monitor-switch-prepare-request', 'plim-main-monitor-switch-layout-request'],
  },
  {
    name: 'the click saves',
    start: (scope) => bindClickSaves(scope, store),
    bus: ['plim-flush-clicks-before-logout', 'plim-persist-clicks-before-exit'],
    dom: ['plim-click-report-success'],
  },
  { name: 'the room before exit', start: (scope) => listenRoomBeforeExit(scope, { dispose: () => {} }), bus: ['plim-disconnect-socket-before-exit'] },
  {
    name: 'the counted keys',
    start: (scope) =>
      bindCountedKeys(scope, counting, { flags: { devtoolsHotkeys: false, f5BoundAsShortcut: false }, handleAppShortcut: () => {}, afterShortcutsChanged: () => {} }),
    bus: ['app-shortcut', 'app-shortcuts-changed', 'key-press', 'key-release'],
    dom: ['keydown', 'keyup'],
  },
  {
    name: "the window's events",
    start: (scope) => bindWindowEvents(scope, wiring().stub, { petDock: ref(document.createElement('div')), inputMode, afterResize: () => {} }),
    dom: ['resize', 'plim-main-window-bounds-changed', 'plim-main-window-layout'],
    observers: 1,
    poke: () => (inputMode.value = { windowPassthrough: !inputMode.value.windowPassthrough, chestOnlyInput: false }),
  },
  {
    name: 'the login changes',
    start: (scope) => bindLoginChanges(scope, { refreshAfterLogin: async () => {}, resetAfterLogout: () => {} }),
    bus: ['plim-auth-login-success', 'plim-auth-logout'],
    dom: ['plim-auth-login-success', 'plim-auth-logout'],
  },
  { name: 'the layout requests', start: (scope) => listenLayoutRequests(scope, wiring().stub), bus: ['plim-main-window-layout'] },
  {
    name: 'the counting timers',
    start: (scope) => startCountingTimers(scope, counting, petVisible, () => {}),
    dom: ['visibilitychange'],
    intervals: 1,
    poke: () => (petVisible.value = !petVisible.value),
  },
]

function pageScope() {
  const effect = effectScope()
  const scope = effect.run(() => petPageScope(useScopedListeners()))!
  return { scope, end: () => effect.stop() }
}

const busCounts = (events: string[]) => Object.fromEntries(events.map((event) => [event, bus.listenerCount('main', event)]))
const domCounts = (types: string[]) => Object.fromEntries(types.map((type) => [type, live.dom.get(type) ?? 0]))
const each = (list: string[] | undefined, n: number) => Object.fromEntries((list ?? []).map((name) => [name, n]))

describe('the starts of the pet page parts', () => {
  it.each(CASES)('$name: registered once, all gone when the page ends', async (c) => {
    const { scope, end } = pageScope()
    c.start(scope)
    await bus.idle()
    expect(busCounts(c.bus ?? [])).toEqual(each(c.bus, 1))
    expect(domCounts(c.dom ?? [])).toEqual(each(c.dom, 1))
    expect(live.intervals.size).toBe(c.intervals ?? 0)
    expect(live.observers).toBe(c.observers ?? 0)
    if (c.poke) {
      did = []
      c.poke()
      await nextTick()
      expect(did).not.toEqual([])
    }

    end()
    await bus.idle()
    expect(busCounts(c.bus ?? [])).toEqual(each(c.bus, 0))
    expect(domCounts(c.dom ?? [])).toEqual(each(c.dom, 0))
    expect(live.intervals.size).toBe(0)
    expect(live.observers).toBe(0)
    if (c.poke) {
      did = []
      c.poke()
      await nextTick()
      expect(did).toEqual([])
    }
  })

  it.each(CASES)('$name: a start after the page went registers nothing and sends nothing', async (c) => {
    const { scope, end } = pageScope()
    end()
    did = []
    c.start(scope)
    await bus.idle()
    expect(bus.calls).toEqual([])
    expect([...live.dom.values()].filter((n) => n !== 0)).toEqual([])
    expect(live.intervals.size).toBe(0)
    expect(live.observers).toBe(0)
    // Nothing of the part was set going either (a blink, a region sync).
    expect(did).toEqual([])
  })
})
