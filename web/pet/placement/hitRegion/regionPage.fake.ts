// The tests' page for the hit-region steps: a dock with the pet's content
// and one chest, a room member's pet, boxes set by hand (happy-dom lays
// nothing out), switches to flip, a clock to set, and a bridge that records
// each hit-region command and answers as told.

import { ref } from 'vue'
import { afterEach, beforeEach, vi } from 'vitest'
import type { Bridge } from '../../../shell/bridge'
import { pointerCommands, type SetMainHitRegionPayload } from '../../../shell/commands/mainWindow'
import type { Rect } from './geometry'
import { createHitRegionSync, type MainHitRegionOptions } from './regionSync'

export function boxed<T extends Element>(element: T, r: Rect): T {
  element.getBoundingClientRect = () =>
    ({ left: r.left, top: r.top, width: r.width, height: r.height, right: r.left + r.width, bottom: r.top + r.height, x: r.left, y: r.top }) as DOMRect
  return element
}

function element(tag: string, attributes: Record<string, string>, r: Rect): HTMLElement {
  const made = document.createElement(tag)
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, value)
  return boxed(made, r)
}

/** The page in page pixels: content 20,30 100x120; chest 150,10 40x40; member 7 at 500,100 80x80. */
export function fakeRegionPage(overrides: Partial<MainHitRegionOptions> = {}) {
  document.body.innerHTML = ''
  document.documentElement.style.removeProperty('--pet-scale')
  const dock = element('div', { class: 'pet-dock' }, { left: 0, top: 0, width: 220, height: 220 })
  const content = element('div', { class: 'pet-dock-content' }, { left: 20, top: 30, width: 100, height: 120 })
  const anchor = element('div', { class: 'reward-anchor' }, { left: 150, top: 10, width: 40, height: 40 })
  const chest = element('button', { class: 'reward-btn' }, { left: 150, top: 10, width: 40, height: 40 })
  anchor.append(chest)
  dock.append(content, anchor)
  const member = element('div', { 'data-room-plim-id': '7' }, { left: 500, top: 100, width: 80, height: 80 })
  document.body.append(dock, member)

  const flags = { passthrough: false, chestOnly: false, shown: true, window: true as boolean }
  const sent: SetMainHitRegionPayload[] = []
  const world = {
    dock,
    chest,
    member,
    flags,
    sent,
    clock: { now: 0 },
    /** The native side's answer to each send. */
    answer: vi.fn(async (): Promise<unknown> => null),
    reportAlert: vi.fn(),
    logDiagnostic: vi.fn(async () => {}),
    afterSync: vi.fn(),
  }
  const bridge = {
    available: true,
    invoke: vi.fn(async (command: string, args?: Record<string, unknown>) => {
      if (command !== pointerCommands.setMainHitRegion.command) return null
      sent.push(args!.payload as SetMainHitRegionPayload)
      return world.answer()
    }),
  } as unknown as Bridge
  const options: MainHitRegionOptions = {
    appWindow: () => (flags.window ? {} : null),
    petDockRef: ref(dock),
    panelWindowVisible: () => false,
    windowPassthrough: () => flags.passthrough,
    chestOnlyInput: () => flags.chestOnly,
    petDockVisible: () => flags.shown,
    getRoomPlimElements: () => [...document.querySelectorAll('[data-room-plim-id]')],
    afterSync: world.afterSync,
    bridge,
    reportAlert: world.reportAlert,
    logDiagnostic: world.logDiagnostic,
    now: () => world.clock.now,
    ...overrides,
  }
  return { ...world, options, sync: createHitRegionSync(options) }
}

/** The own pet's visual regions (padded 6, 6, 4, 8) and input regions on the page above. */
export const OWN_VISUAL = [
  { left: 14, top: 26, width: 112, height: 132 },
  { left: 144, top: 6, width: 52, height: 52 },
]
export const MEMBER_VISUAL = { left: 494, top: 96, width: 92, height: 92 }
export const OWN_INPUT = [
  { left: 20, top: 30, width: 100, height: 120 },
  { left: 150, top: 10, width: 40, height: 40 },
]
export const MEMBER_INPUT = { left: 500, top: 100, width: 80, height: 80, memberId: 7 }

/** Timers and animation frames run only when a test moves the clock. */
export function fakeFramesPerTest(): void {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'requestAnimationFrame', 'cancelAnimationFrame'] })
  })
  afterEach(() => {
    vi.useRealTimers()
  })
}
