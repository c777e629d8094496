// The tests' page for the routing steps: the pet's elements with boxes set
// by hand and `document.elementFromPoint` answering from them (happy-dom
// lays nothing out), switches to flip, a clock to set, the page's parts as
// notes in `seen`, and a bridge that records each command and answers as
// told (its spies end with each test). The page starts at screen 1000,500
// with a scale factor of 2.

import { ref } from 'vue'
import { afterEach, vi } from 'vitest'
import type { Bridge } from '../../../shell/bridge'
import { createPointerRouting, type NativePointerRoutingOptions } from './routing'

interface Box {
  left: number
  top: number
  width: number
  height: number
}

export const screen = (x: number, y: number) => ({ x: 1000 + 2 * x, y: 500 + 2 * y })

/**
 * In page pixels: the pet's content (and body) 120,130 100x120, a chest button 250,110 40x40, an emote dot
 * 60,200 20x20 in its fan 60,200 40x40, member 7's pet 500,100 80x80; the dock spans 100,100 220x220.
 */
export function fakePointerPage(overrides: Partial<NativePointerRoutingOptions> = {}) {
  document.body.innerHTML = ''
  const boxed: [Element, Box][] = []
  const make = (tag: string, attributes: Record<string, string>, box: Box, parent: Element = document.body) => {
    const element = document.createElement(tag)
    for (const [name, value] of Object.entries(attributes)) element.setAttribute(name, value)
    const { left, top, width, height } = box
    element.getBoundingClientRect = () => ({ left, top, width, height, right: left + width, bottom: top + height, x: left, y: top }) as DOMRect
    parent.append(element)
    boxed.push([element, box])
    return element
  }
  const dock = make('div', { class: 'pet-dock' }, { left: 100, top: 100, width: 220, height: 220 })
  const content = make('div', { class: 'pet-dock-content' }, { left: 120, top: 130, width: 100, height: 120 }, dock)
  make('div', { class: 'plim-wrap' }, { left: 120, top: 130, width: 100, height: 120 }, content)
  const anchor = make('div', { class: 'reward-anchor' }, { left: 250, top: 110, width: 40, height: 40 }, dock)
  const chest = make('button', { class: 'reward-btn' }, { left: 250, top: 110, width: 40, height: 40 }, anchor) as HTMLButtonElement
  const fan = make('div', { class: 'emotion-menu' }, { left: 60, top: 200, width: 40, height: 40 }, dock)
  const dot = make('button', { class: 'emotion-dot' }, { left: 60, top: 200, width: 20, height: 20 }, fan)
  const member = make('div', { 'data-room-plim-id': '7' }, { left: 500, top: 100, width: 80, height: 80 })
  // The innermost element at the point; the body on the empty page.
  vi.spyOn(document, 'elementFromPoint').mockImplementation((x, y) => {
    for (const [element, b] of [...boxed].reverse()) if (x >= b.left && x < b.left + b.width && y >= b.top && y < b.top + b.height) return element
    return document.body
  })

  const seen: unknown[][] = []
  const note = (...entry: unknown[]) => void seen.push(entry)
  for (const [name, element] of [['chest', chest], ['dot', dot]] as const) {
    element.addEventListener('click', () => note(`${name} click`))
    element.addEventListener('pointerdown', (e) => note(`${name} down`, (e as PointerEvent).clientX, (e as PointerEvent).clientY))
    element.addEventListener('pointerup', () => note(`${name} up`))
  }
  const flags = { passthrough: false, chestOnly: false, locked: false, shown: true, dragDisabled: false, fanShown: true, draggingRoomPet: false }
  const draggingDock = ref(false)
  const clock = { now: 0 }
  /** Answers by command; a function that throws makes the command fail. */
  const answers: Record<string, () => unknown> = {}
  const windowReads = vi.fn(() => ({ scale: 2, x: 1000, y: 500 }))
  const bridge = {
    available: true,
    invoke: vi.fn(async (command: string, _args?: Record<string, unknown>) => answers[command]?.() ?? null),
    getCurrentWindow: () => ({
      scaleFactor: async () => windowReads().scale,
      innerPosition: async () => ({ x: 1000, y: 500 }),
    }),
  } as unknown as Bridge & { invoke: ReturnType<typeof vi.fn> }
  const reportAlert = vi.fn()
  const logDiagnostic = vi.fn(async () => {})
  const options: NativePointerRoutingOptions = {
    petDockRef: ref(dock),
    petDockVisible: () => flags.shown,
    windowPassthrough: () => flags.passthrough,
    chestOnlyInput: () => flags.chestOnly,
    dragDisabled: () => flags.dragDisabled,
    isForceUpdateLocked: () => flags.locked,
    emotionFanVisible: () => flags.fanShown,
    dock: {
      draggingDock,
      beginDockPointerAt: (x, y) => note('begin', x, y),
      moveDockPointerAt: (x, y) => note('move', x, y),
      finishDockPointerGesture: () => note('finish'),
      cancelDockPointerGesture: () => note('cancel'),
    },
    onGlobalMouseMove: (x, y) => note('global move', x, y),
    room: {
      isDesktopPet: (id) => id === 7,
      beginRoomPetDrag: (id, _element, x, y) => note('member', id, x, y),
      moveRoomPetDrag: (x, y) => note('member move', x, y),
      endRoomPetDrag: () => note('member end'),
      isDraggingRoomPet: () => flags.draggingRoomPet,
      updateRoomPetHover: (x, y, id) => note('member hover', x, y, id),
    },
    syncMainHitRegion: async () => note('sync'),
    bridge,
    reportAlert,
    logDiagnostic,
    now: () => clock.now,
    ...overrides,
  }
  /** The arguments each call of a command was given. */
  const sent = (command: string) => bridge.invoke.mock.calls.filter(([name]) => name === command).map(([, args]) => args)
  return { routing: createPointerRouting(options), options, seen, flags, draggingDock, clock, answers, windowReads, bridge, sent, reportAlert, logDiagnostic, chest, dot, member }
}

export type FakePointerPage = ReturnType<typeof fakePointerPage>

afterEach(() => vi.restoreAllMocks())
