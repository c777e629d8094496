// The toast relay's tests' world: windows on one fake bus, each with its own
// relay state, what it put up and what it counted; which windows are visible
// is the test's to say.

import { afterEach, beforeEach, vi } from 'vitest'
import { createBridge } from '../../shell/bridge'
import { windowCommands } from '../../shell/commands/windows'
import { createFakeBus, type FakeBus } from '../../shell/bus.fake'
import { installCrossWindowToast } from './install'
import { hasLocalToast } from './local'
import { createToastRelayState, type ToastRelayState } from './relay'

export interface ToastWorld {
  bus: FakeBus
  /** By window label; 'fail' makes the visibility query throw. */
  visible: Record<string, boolean | 'fail'>
}

export interface Win {
  relay: ToastRelayState
  shown: Array<[string, number]>
  alerts: string[]
}

/** A fresh bus, no visible window and fake timers in each test of the file. */
export function toastWorldPerTest(): ToastWorld {
  const world = { visible: {} } as ToastWorld
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
    world.bus = createFakeBus()
    world.visible = {}
    world.bus.handle('plugin:window|is_visible', (args, label) => {
      const state = world.visible[String(args.label ?? label)] ?? false
      if (state === 'fail') throw 'window gone'
      return state
    })
    world.bus.handle(windowCommands.showToastOverlay.command, () => null)
    world.bus.handle(windowCommands.setToastOverlayDrawn.command, () => null)
  })
  afterEach(() => {
    vi.useRealTimers()
    vi.restoreAllMocks()
    document.body.innerHTML = ''
  })
  return world
}

/** A window of the program with its relay; `install` puts its part of the relay in place. */
export function openWindow(world: ToastWorld, label: string, install = true): Win {
  const bridge = createBridge(world.bus.window(label))
  const shown: Array<[string, number]> = []
  const alerts: string[] = []
  const relay = createToastRelayState({
    bridge: () => bridge,
    present: (message, duration) => void shown.push([message, duration]),
    showing: hasLocalToast,
    reportAlert: (key) => void alerts.push(key),
    now: () => Date.now(),
  })
  if (install) installCrossWindowToast(relay)
  return { relay, shown, alerts }
}

/** Lets the bus settle, then `ms` of time pass, then the bus settle again. */
export async function run(world: ToastWorld, ms = 0): Promise<void> {
  await world.bus.idle()
  if (ms > 0) await vi.advanceTimersByTimeAsync(ms)
  await world.bus.idle()
}

/** The emits of `event` on the bus so far. */
export const sends = (world: ToastWorld, event: string) => world.bus.callsTo('plugin:event|emit').filter((c) => c.args.event === event)
